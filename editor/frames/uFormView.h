#pragma once
// The form in view: when the program's Designer forms (.ui) lie in the
// working folder (or its parent, where packs sit in a lang/ folder beside the
// sources, or in the folder chosen here), the panel shows the form that holds
// the selected variable, in the language being worked on, with the widget
// outlined, and follows the translator's typing. When the widget's text does
// not fit there in that language, a red frame marks it and a line under the
// picture says by how much: a copy of the form, laid out off screen and never
// touched while the translator types, is checked a moment after the last
// change, so neither the form shown nor the typing is disturbed.
//
// Forms are found through an index of their names built once per folder, so
// selecting a variable costs a lookup; the form is loaded when another form or
// language is wanted, and nothing at all happens while the panel is hidden.

#include "editor/uTypes.h"

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

class QLabel;
class QScrollArea;
class QTimer;
class QToolButton;

namespace lx::editor {

class TfrFormView : public QWidget {
    Q_OBJECT
public:
    explicit TfrFormView(QWidget* parent = nullptr);
    ~TfrFormView() override;

    void SetLangPack(ILangPack* packs) { FPacks = packs; }
    /// The language to show: a pack index, or -1 for the designed texts.
    void SetCurrentLanguage(std::function<int()> language) { FLanguage = std::move(language); }
    /// The open working folder ("" none); the index is made again when needed.
    void SetWorkDir(const std::string& folder);
    /// The folder the forms are looked for in: main.ini [formview] Folder,
    /// else the working folder when it holds .ui files, else its parent.
    std::string FormsFolder() const;
    /// Whether that folder holds .ui files.
    bool HasForms() const;

    /// The selected variable changed.
    void SetVarPath(const std::string& path);
    /// The language worked on changed: the form shows its texts.
    void LanguageChanged();
    /// Pack `index`'s text of the selected variable was typed.
    void TextEdited(int index);

    /// The form shown (null when none), its file, and the outline of the
    /// selected variable's widget in the form's coordinates.
    QWidget* Form() const { return FForm.get(); }
    const QString& FormFile() const { return FFormFile; }
    QRect Highlight() const { return FHighlight; }
    /// The red frame of a text that does not fit, in the form's coordinates;
    /// empty when the selected variable's text fits (or is not checked yet).
    QRect FitMark() const { return FFitMark; }
    /// Whether a fit check waits for its moment.
    bool FitCheckPending() const;

protected:
    void showEvent(QShowEvent* e) override;
    /// The folder button follows the interface language.
    void changeEvent(QEvent* e) override;
    /// The picture follows the panel's width.
    void resizeEvent(QResizeEvent* e) override;

private:
    void BuildIndex();
    QString FormFileOf(const std::string& path);
    void Update();
    bool LoadForm(const QString& file);
    void ApplyLanguage(QWidget* form);
    void ApplyVariable(QWidget* form, const std::string& path);
    void Outline();
    void Place();
    void Render();
    void Paint();
    void ChooseFolder();
    void ClearFit();
    void ScheduleFit();
    void CheckFit();

    ILangPack* FPacks = nullptr;
    std::function<int()> FLanguage;
    std::string FWorkDir;
    std::string FPath;
    // Upper-case form name -> .ui file; made for FIndexFolder.
    std::unordered_map<std::string, QString> FIndex;
    std::string FIndexFolder;
    bool FIndexed = false;
    std::unique_ptr<QWidget> FForm;
    QString FFormFile;
    int FFormLanguage = -1;
    QRect FHighlight;
    QPointer<QWidget> FOutlined;
    // The form as drawn, before the marks and the fitting to the panel.
    QPixmap FShot;
    // The copy the fit check lays out: made from FFitFile in FFitLanguage at
    // FFitDesigned; FFitEdited are the variables typed since it was checked.
    std::unique_ptr<QWidget> FFitForm;
    QString FFitFile;
    int FFitLanguage = -1;
    QSize FFitDesigned;
    std::set<std::string> FFitEdited;
    QRect FFitMark;
    QTimer* FFitTimer;
    QLabel* FNote;
    QToolButton* FFolderButton;
    QScrollArea* FScroll;
    QLabel* FPicture;
    QLabel* FFit;
};

} // namespace lx::editor
