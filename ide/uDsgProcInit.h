#pragma once
// The resource file of a project, the project's structure, the package's
// settings, and the design-time services the package puts into the run-time
// library's table.

#include "runtime/uDsgProc.h"

#include <string>
#include <vector>

class QObject;

namespace lx::ide {

/// Size of a resource file: header and block.
inline constexpr std::size_t kLXResFileSize = 76 + kXMLAppDataSize;

/// Creates or replaces the file with the header and the block. Errors of the
/// file operation propagate (ELXError).
bool WriteToResFile(const std::string& file, const TXMLAppDataBlock& block);
/// The active project's working file; false (nothing written) without one.
bool WriteToResFile(const TXMLAppDataBlock& block);
/// True when the file exists and its block was read; otherwise the default
/// block and false. A file too short to hold a block is an error.
bool ReadFromResFile(const std::string& file, TXMLAppDataBlock& block);
bool ReadFromResFile(TXMLAppDataBlock& block);
/// Writes the default block to the active project's working file.
void ClearResFile();
/// Writes header and a zero block when the file is missing or `overwrite`.
bool CreateDefResFile(const std::string& file, bool overwrite);
/// The application unit was saved: the working file over the saved copy.
void ApplyResFile();
void ApplyResFile(const std::string& projectFile);
/// Back to the last save: the saved copy over the working file.
void RollBackResFile();
void RollBackResFile(const std::string& projectFile);
/// The project is closing: remove both files when the project was never
/// saved, or when the block names no existing application unit.
void ClearUnsetResFile(const std::string& projectFile);

// Project structure.
std::string GetUnitFileName(const QObject* component);
void GetProjectUnits(std::vector<std::string>& list);
int GetModuleOwn(const std::string& file);
int GetUnitRelation(const std::string& file);

// Settings and the IDE.
bool UseAllowedPropNamesList(std::vector<std::string>& list);
/// The IDE tool bars the package knows, in order (Designer's main window's).
const std::vector<std::string>& KnownToolBars();
std::string GetPalletePage();
std::string GetToolBar();
bool GetPalettePages(std::vector<std::string>& list);
bool GetToolBars(std::vector<std::string>& list, bool& canAddNew, int& defaultIndex);
std::string GetToolBarNameByIndex(int index);
/// The package's own pack: the registry's "lang_dir" (else the folder set
/// by SetPackageLangDir) and "lang" (else "RUS.lng").
std::string GetLXCompLangName();
std::string GetCurrentLangFileName();
/// Where the package's packs lie when the registry names no folder (the
/// plug-in sets the folder beside itself).
void SetPackageLangDir(const std::string& folder);
/// Registers the four components on their palette page.
void Register();

/// The package's implementations of the design-time services.
TDesignServices PackageDesignServices();
/// Puts them into the run-time library's table.
void InstallDesignServices();

} // namespace lx::ide
