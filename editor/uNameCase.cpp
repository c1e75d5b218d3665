/*
 * Stores the letter-case choice under the names section of the main ini file, and turns it into
 * one yes-or-no answer. For the Folder choice, that answer comes from scanning the open folder's
 * variable tree. The settings submenu reads the stored choice when it is built, and writes a new
 * one as soon as an item is triggered.
 */
#include "uNameCase.h"

#include "engine/uEngine.h"
#include "engine/uIni.h"
#include "uVars.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include <tuple>
#include <vector>

namespace lx::editor {

namespace {
constexpr char kSection[] = "names";
constexpr char kKey[] = "LetterCase";
} // namespace

TNameCase NameCaseSetting() {
    const std::string v = ReadStr(kSection, kKey, "", MainIniFileName());
    if (v == "keep")
        return TNameCase::Keep;
    if (v == "upper")
        return TNameCase::Upper;
    return TNameCase::Folder;
}

bool SetNameCaseSetting(TNameCase value) {
    const char* text = value == TNameCase::Keep    ? "keep"
                       : value == TNameCase::Upper ? "upper"
                                                   : "folder";
    return WriteStr(kSection, kKey, text, MainIniFileName());
}

// Stops at the first lower-case letter: a Qt folder answers at once, an
// all-capitals folder is walked once per question (some ten thousand names
// at most, well below a keystroke's time).
bool HasMixedCaseNames(const TTree* tree) {
    if (!tree)
        return false;
    // An explicit stack replaces recursion, so a deep tree cannot overflow the call stack. The
    // root's own name is never examined, only the names below it.
    std::vector<const TTree*> pending{tree};
    while (!pending.empty()) {
        const TTree* t = pending.back();
        pending.pop_back();
        for (int i = 0; i < t->GetCount(); ++i) {
            const TTree* child = t->GetItem_(i);
            // Only ASCII a to z count, so a name whose only lower-case letters are non-ASCII reads
            // as all capitals.
            for (char c : child->GetName())
                if (c >= 'a' && c <= 'z')
                    return true;
            if (child->GetCount() > 0)
                pending.push_back(child);
        }
    }
    return false;
}

bool KeepNameCase(const TTree* tree) {
    switch (NameCaseSetting()) {
    case TNameCase::Keep:
        return true;
    case TNameCase::Upper:
        return false;
    case TNameCase::Folder:
        break;
    }
    // The answer is worked out again on each call, so opening another folder can change it without
    // the stored setting being touched.
    return HasMixedCaseNames(tree);
}

QMenu* AddNameCaseMenu(QMenu* parent) {
    QMenu* menu = parent->addMenu(QString::fromUtf8("Регистр букв в именах переменных"));
    menu->setObjectName(QStringLiteral("miNameCase"));
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    // The check marks show the setting as it was when the menu was built. The exclusive group then
    // moves the mark on each click.
    const TNameCase now = NameCaseSetting();
    for (const auto& [name, caption, value] :
         {std::tuple{"miNameCaseFolder", "Как в рабочей папке", TNameCase::Folder},
          std::tuple{"miNameCaseKeep", "Как набрано", TNameCase::Keep},
          std::tuple{"miNameCaseUpper", "Заглавные буквы", TNameCase::Upper}}) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        a->setChecked(value == now);
        group->addAction(a);
        // The choice is captured by value, and the lambda is owned by the menu, so it lives as
        // long as the menu does.
        QObject::connect(a, &QAction::triggered, menu, [v = value] { SetNameCaseSetting(v); });
    }
    return menu;
}

} // namespace lx::editor
