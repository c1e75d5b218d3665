/*
 * Keeps a lock on a pack set in its folder's share.ini, [access] section, so that one user at a
 * time works on it. The reads and writes go through an exchangeable IFolderIni. EnterPackSet
 * repeats CanEnterPack until access is granted or the user gives up, and then RegisterEntry writes
 * the lock. LeavePackSet clears the lock only while PackAccessGranted holds. The user's identity
 * is a random number kept in the main INI under [user] GUID and made on first use.
 */
#include "uAccess.h"

#include "engine/uIni.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "runtime/host/uHostUI.h"
#include "runtime/uResourceString.h"
#include "uPackCache.h"
#include "uProgressViewer.h"
#include "uVars.h"

#include <chrono>
#include <random>

namespace lx::editor {

LX_RESOURCESTRING(sCheckAccess, "Проверка допустимости входа в пакет");
LX_RESOURCESTRING(sRegisterEntry, "Регистрация на сервере");
LX_RESOURCESTRING(sRegisterExit, "Регистрация выхода с сервера");
LX_RESOURCESTRING(sUserRegistration, "Регистрация пользователя");
LX_RESOURCESTRING(sEnterUserName, "Введите имя под которым Вы будете представлены в системе:");
// The buttons are named as the question shows them (Qt's own texts in the
// interface language).
LX_RESOURCESTRING(sPackLocked,
                  "   Этот языковой пакет в данный момент редактируется пользователем \"%s\".\r\n"
                  "   Подождите пока пользователь закончит работу и нажмите кнопку <Повторить> или "
                  "перезапустите приложение.\r\n"
                  "   Если Вы хотите начать работу с другим пакетом пакетом нажмите <Отмена>.\r\n"
                  "   Если Вы все же хотите открыть его, то нажмите кнопку <Пропустить>.");
LX_RESOURCESTRING(sUploadWithoutAccess,
                  "Вы открыли этот пакет, в тот момент, когда он редактировался другим "
                  "пользователем! Вы действительно хотите сохранить данные на сервер?");

namespace {

constexpr const char* kShareIni = "share.ini";
constexpr std::size_t kValueLimit = 255; // the record limit of the remote INI operations

// An installed reader overrides everything; the FTP reader is used only for FTP paths while none
// is installed.
IFolderIni* gInstalled = nullptr;
IFolderIni* gFTPIni = nullptr;

// A 300-character value, for example, is stored as its first 255 characters.
std::string Cut(const std::string& s) {
    return s.size() > kValueLimit ? s.substr(0, kValueLimit) : s;
}

std::string Utf8(const lx::TResourceString& s) {
    return s().toStdString();
}

} // namespace

std::vector<std::string>
TLocalFolderIni::Read(const std::string& folder, const std::string& file,
                      const std::string& section,
                      const std::vector<std::pair<std::string, std::string>>& keysAndDefaults) {
    const std::string path = platform::JoinPath(platform::ToNativeSeparators(folder), file);
    std::vector<std::string> values;
    for (const auto& [key, def] : keysAndDefaults)
        values.push_back(ReadStr(section, key, def, path));
    return values;
}

void TLocalFolderIni::Write(const std::string& folder, const std::string& file,
                            const std::string& section,
                            const std::vector<std::pair<std::string, std::string>>& values) {
    const std::string path = platform::JoinPath(platform::ToNativeSeparators(folder), file);
    for (const auto& [key, value] : values)
        WriteStr(section, key, value, path);
}

IFolderIni& FolderIni() {
    static TLocalFolderIni local;
    // Without an installed reader, the local file reader is used.
    return gInstalled ? *gInstalled : local;
}

IFolderIni* SetFolderIni(IFolderIni* ini) {
    // The old reader is returned so the caller can put it back; installing null goes back to the
    // local one.
    IFolderIni* old = gInstalled;
    gInstalled = ini;
    return old;
}

IFolderIni& FolderIniFor(const std::string& folder) {
    if (!gInstalled && gFTPIni && IsFTPPath(folder))
        return *gFTPIni;
    return FolderIni();
}

IFolderIni* SetFTPFolderIni(IFolderIni* ini) {
    IFolderIni* old = gFTPIni;
    gFTPIni = ini;
    return old;
}

std::string GetUserGUID() {
    std::string guid = ReadStr("user", "GUID", "", MainIniFileName());
    if (!guid.empty())
        return guid;
    // The clock seeds the generator; the stored value is the decimal form of one 32-bit number,
    // read back on later calls.
    std::mt19937 gen(static_cast<std::mt19937::result_type>(
        std::chrono::system_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<std::uint32_t> all(0, UINT32_MAX);
    guid = std::to_string(all(gen));
    WriteStr("user", "GUID", guid, MainIniFileName());
    return guid;
}

bool CanEnterPack(const std::string& folder) {
    TActionScope action(Utf8(sCheckAccess));
    const auto v =
        FolderIniFor(folder).Read(folder, kShareIni, "access", {{"used", "false"}, {"usedby", ""}});
    // A missing file or key reads as "false", meaning unlocked. Any other value of used counts as
    // locked unless usedby matches this user, compared case-insensitively.
    if (platform::SameTextAscii(v[0], "false"))
        return true;
    return platform::SameTextAscii(v[1], GetUserGUID());
}

std::string GetLockHolderName(const std::string& folder) {
    return FolderIniFor(folder).Read(folder, kShareIni, "access", {{"username", ""}})[0];
}

bool RegisterEntry(const std::string& folder) {
    TActionScope action(Utf8(sRegisterEntry));
    const std::string name = ReadStr("user", "name", "", MainIniFileName());
    // The lock is written before the name is asked for, so it holds even when the dialog is
    // cancelled. The dialog shows only while the main INI has no name. The result is always true.
    FolderIniFor(folder).Write(
        folder, kShareIni, "access",
        {{"used", "true"}, {"usedby", Cut(GetUserGUID())}, {"username", Cut(name)}});
    if (name.empty()) {
        QString entered;
        if (host::HostUI().InputBox(sUserRegistration(), sEnterUserName(), entered)) {
            const std::string n = entered.toStdString();
            FolderIniFor(folder).Write(folder, kShareIni, "access", {{"username", Cut(n)}});
            WriteStr("user", "name", n, MainIniFileName());
        }
    }
    return true;
}

bool RegisterExit(const std::string& folder) {
    TActionScope action(Utf8(sRegisterExit));
    FolderIniFor(folder).Write(folder, kShareIni, "access", {{"used", "false"}, {"usedby", ""}});
    return true;
}

bool TakeOverPack(const std::string& openFolder) {
    // Without an open folder nothing is taken over and false comes back.
    if (openFolder.empty())
        return false;
    if (RegisterEntry(openFolder))
        PackAccessGranted() = true;
    return true;
}

std::string LockMessage(const std::string& holder) {
    return FillText(sPackLocked(), {holder}).toStdString();
}

TEnterResult EnterPackSet(const std::string& folder) {
    for (;;) {
        // Retry reads the lock again. Cancel and Ignore both leave access ungranted, and neither
        // writes a lock.
        PackAccessGranted() = CanEnterPack(folder);
        if (PackAccessGranted())
            break;
        const auto answer = host::HostUI().Ask(
            host::TMsgKind::Warning, QString::fromStdString(LockMessage(GetLockHolderName(folder))),
            host::TMsgButtons::CancelRetryIgnore);
        if (answer == host::TMsgResult::Retry)
            continue;
        PackAccessGranted() = false;
        return answer == host::TMsgResult::Ignore ? TEnterResult::Ignored : TEnterResult::Cancelled;
    }
    RegisterEntry(folder);
    return TEnterResult::Granted;
}

bool ConfirmUploadWithoutAccess() {
    // With access granted no question is asked; otherwise only Yes allows the upload.
    if (PackAccessGranted())
        return true;
    return host::HostUI().Ask(host::TMsgKind::Warning, sUploadWithoutAccess(),
                              host::TMsgButtons::YesNo) == host::TMsgResult::Yes;
}

void LeavePackSet(const std::string& folder) {
    // A lock this user never took is left in place.
    if (PackAccessGranted())
        RegisterExit(folder);
}

} // namespace lx::editor
