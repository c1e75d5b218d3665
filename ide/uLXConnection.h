#pragma once
// The connection between the design package and the editor GlotrixEd: two
// processes of one desktop that meet through the message "LX_ILXViewer" on the
// desktop message bus, the shared block "LXParams" (pack path, carriage return,
// variable), the editor's command line and the editor's registration.
//
// Codes of the message (wParam; lParam is the sender's application window,
// that is its bus address):
//   1  IDE -> every program: is there a free editor?
//   2  editor -> the IDE that asked: this editor is free
//   3  IDE -> the free editor: open the pack and variable now in the block
//   4  editor -> the IDE it serves: the editor is closing
//   5  IDE -> the free editor: open the pack folder now in the block on the
//      packages page of the settings (the languages of an application)
//
// The IDE side installs the connection only for one GoToLXItem or
// EditAppLanguages call; the editor side installs it at start-up for good.
// Everything runs on the user-interface thread.

#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace lx::ide {

enum class TLXConnectionType { ctClient, ctServer };

/// A program's application window: its address on the message bus.
using TLXAppHandle = std::int64_t;

enum TLXCode : std::int32_t {
    lxcQueryFree = 1,
    lxcFree = 2,
    lxcOpenItem = 3,
    lxcClosing = 4,
    lxcOpenLanguages = 5,
};

/// The editor's handler of the connection message: the code and the
/// sender's application window.
using TServerProc = std::function<void(std::int32_t aMsgId, TLXAppHandle appHandle)>;
/// The IDE-side editor's save-all; false when it could not save.
using TSaveProc = std::function<bool()>;
/// The shared-folder hooks, each given a folder: the access check (may the
/// IDE use the folder now?), the enter hook (the IDE takes it) and the exit
/// hook (the IDE gives it up).
using TFolderProc = std::function<bool(const std::string& folder)>;

/// The registered identifier of "LX_ILXViewer".
std::uint32_t GetGlobalMessageId();
/// The text now in the shared block (empty when the block could not be made).
std::string GetLXParams();
/// This program's application window.
TLXAppHandle GetLXAppHandle();

/// Installs the connection's handler of the message (and opens the program's
/// bus endpoint); the callback is kept for ctServer only.
void InitLXConnection(TLXConnectionType type, TServerProc serverProc = {});
/// Puts back the handler that InitLXConnection replaced.
void DoneLXConnection();
/// Sends the connection message with `code` and our application window to
/// `window`, synchronously. False when it did not arrive.
bool SendLXMessage(TLXAppHandle window, std::int32_t code);
/// Asks every program whether an editor is free (code 1); the last free
/// editor to answer, or 0. Needs the connection installed as ctClient.
TLXAppHandle FindFreeLXEditor();

/// IDE side: saves (saveProc), gives the pack's folder up, hands the pack and
/// the variable (empty: just the pack) to a free editor or starts the
/// registered one, and waits in TfWait4Editor until the access check passes;
/// then takes the folder back. `control` is disabled meanwhile. The result
/// is saveProc's (false without one, and then nothing else happens); false
/// too, with an error message, when the pack path and variable do not fit
/// the shared block.
bool GoToLXItem(QWidget* control, const TSaveProc& saveProc, const std::string& packFile,
                const std::string& item, const TFolderProc& canAccess,
                const TFolderProc& enterPoint, const TFolderProc& exitPoint);
/// IDE side: the languages of an application (its pack folder) in the
/// editor's settings, in a free editor (code 5) or a started one (-l); waits
/// as GoToLXItem does. `control` may be null. Always true.
bool EditAppLanguages(QWidget* control, const std::string& packFolder, const TFolderProc& canAccess,
                      const TFolderProc& enterPoint, const TFolderProc& exitPoint);

/// Writes the running program's path as the editor's registration
/// (HKEY_LOCAL_MACHINE\SOFTWARE\GLOTRIX\EDITOR, value exe). False when the
/// registry cannot be written.
bool RegisterLXServer();
/// Deletes the registration key.
void UnRegisterLXServer();
/// The registered editor's path (empty when none is registered).
std::string GetLXServer();

} // namespace lx::ide
