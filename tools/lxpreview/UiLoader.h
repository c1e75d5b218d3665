#pragma once
// Loads a Qt Designer form as its program would show it, without the program:
// a promoted widget whose class has a .ui beside the form (AddressFrame.ui for
// class AddressFrame) is filled in from it, so the window looks as it will.

#include <QString>
#include <QUiLoader>

namespace lxpreview {

class TLoader final : public QUiLoader {
public:
    /// With `components` the library's localisation components of the form
    /// are created as themselves (they apply packs); without, they stay
    /// plain placeholders (the form is only looked at).
    explicit TLoader(QString dir, bool components = true, int depth = 0)
        : FDir(std::move(dir)), FComponents(components), FDepth(depth) {}

    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override;

private:
    QString FDir;
    bool FComponents;
    int FDepth;

    QWidget* SubForm(const QString& cls, QWidget* parent, const QString& name);
};

} // namespace lxpreview
