#pragma once
// The form in view: when the program's Designer forms (.ui) lie in the
// working folder (or its parent, where packs sit in a lang/ folder beside the
// sources, or in the folder chosen here), the panel shows the form that holds
// the selected variable, in the language being worked on, with the widget
// outlined, and follows the translator's typing.
//
// Forms are found through an index of their names built once per folder, so
// selecting a variable costs a lookup; the form is loaded when another form or
// language is wanted, and nothing at all happens while the panel is hidden.

#include "editor/uTypes.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

class QLabel;
class QScrollArea;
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
    void ApplyLanguage();
    void ApplyVariable(const std::string& path);
    void Outline();
    void Place();
    void Render();
    void ChooseFolder();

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
    QLabel* FNote;
    QToolButton* FFolderButton;
    QScrollArea* FScroll;
    QLabel* FPicture;
};

} // namespace lx::editor
