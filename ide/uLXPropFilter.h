#pragma once
// The property filter: which property names may be localised at all, chosen
// from the properties of the classes a form uses.

#include "runtime/host/uHost.h"

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace lx::ide {

class TfLXPropFilter : public QDialog {
    Q_OBJECT
public:
    explicit TfLXPropFilter(QWidget* parent = nullptr);

    QObject* RootComponent = nullptr;
    std::string ConfigFile;
    std::vector<std::string> AllowedNames;
    bool Abort = false;
    qint64 LastToggleTime = 0;

    /// Fills the class list from RootComponent.
    void FillClasses();
    /// Lists the properties of the selected classes by type kind.
    void Scan();
    /// True while a scan runs.
    bool Scanning() const { return FScanning; }
    /// True while a scan runs or the first one is still pending after the show.
    bool Busy() const;
    /// Redraws the check images from AllowedNames.
    void UpdateImages();
    /// A click on a node's check image.
    void ToggleNode(QTreeWidgetItem* node);
    bool IsAllowed(const std::string& name) const;
    /// The image of a node: 0 unchecked, 1 checked, 2 partly checked.
    static int NodeImage(const QTreeWidgetItem* node);

    QListWidget* lbxClasses;
    QTreeWidget* tvProps;
    QLabel* lblProgress;
    QTimer* tmrSelectAll;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<host::THostObject> FSamples; // per class row: the first object of that class
    bool FScanning = false;
    bool FRescan = false; // a scan was asked for while one ran

    /// One pass over the selected classes; stops early on Escape or a new request.
    void ScanSelected();
};

/// Runs the filter dialog on a form with the configuration file; true when
/// it was confirmed (the allowed names are then written back).
bool ShowFilterWindow(QObject* rootComponent, const std::string& configFile);

} // namespace lx::ide
