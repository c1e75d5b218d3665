#pragma once
// The letter case of names typed in the name field and in the inline rename.
// Web templates name their variables in capitals (LANG_MAIN_TITLE), so the
// editor used to force upper case; Qt programs name them after their objects
// (fMain_btnOK), where a forced capital names another variable. main.ini
// [names] LetterCase says which applies: "keep", "upper", or, missing or
// anything else, whatever the working folder uses.

#include <string>

class QMenu;

namespace lx {
class TTree;
}

namespace lx::editor {

enum class TNameCase { Folder = 0, Keep = 1, Upper = 2 };

/// The setting as stored; Folder when it is missing or unknown.
TNameCase NameCaseSetting();
bool SetNameCaseSetting(TNameCase value);

/// Whether some name below `tree` holds a lower-case ASCII letter: the folder
/// names its variables in mixed case.
bool HasMixedCaseNames(const TTree* tree);

/// Whether typed letters keep their case: the setting, or for Folder the
/// names of `tree` (the variables of the open folder).
bool KeepNameCase(const TTree* tree);

/// The settings submenu "miNameCase" with the three choices as a radio
/// group (miNameCaseFolder, miNameCaseKeep, miNameCaseUpper); a choice is
/// stored at once.
QMenu* AddNameCaseMenu(QMenu* parent);

} // namespace lx::editor
