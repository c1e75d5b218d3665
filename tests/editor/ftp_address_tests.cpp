// The textual form of FTP working folders: building, parsing, connection
// keys, kinds, and the form shown on screen.
#include "editor/uFTPAddress.h"
#include "editor/uMain.h"

#include <gtest/gtest.h>

using namespace lx::editor;

TEST(FTPAddress, BuildsTheAddressOfARecord) {
    struct Case {
        TFTPUserData Data;
        std::string Address;
    } cases[] = {
        {{"host", "anna", "pw", "", ""}, "ftp://anna:pw@host//"},
        {{"host", "anna", "pw", "/", ""}, "ftp://anna:pw@host//"},
        {{"host", "anna", "pw", "\\", ""}, "ftp://anna:pw@host//"},
        {{"host", "anna", "pw", "packs", "2121"}, "ftp://anna:pw@host:2121/packs"},
        {{"host", "anna", "pw", "packs/de", ""}, "ftp://anna:pw@host/packs/de"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildFTPURL(c.Data), c.Address);
}

TEST(FTPAddress, ParsesTheParts) {
    struct Case {
        std::string Address;
        TFTPUserData Data;
    } cases[] = {
        {"ftp://anna:pw@host:2121//packs/de/", {"host", "anna", "pw", "packs/de", "2121"}},
        {"ftp://anna:pw@host//", {"host", "anna", "pw", "", ""}},
        {"ftp:\\\\anna:pw@host\\packs\\de", {"host", "anna", "pw", "packs/de", ""}},
        // A user name ends at the first ":", a password at the first "@" after it.
        {"ftp://a@b.org:p:w@host/x", {"host", "a@b.org", "p:w", "x", ""}},
        {"ftp://anna:pw@host:abc/x", {"host", "anna", "pw", "x", "abc"}},
    };
    for (const auto& c : cases) {
        const TFTPUserData d = ParseFTPURL(c.Address);
        EXPECT_EQ(d.Host, c.Data.Host) << c.Address;
        EXPECT_EQ(d.UserName, c.Data.UserName) << c.Address;
        EXPECT_EQ(d.Password, c.Data.Password) << c.Address;
        EXPECT_EQ(d.Folder, c.Data.Folder) << c.Address;
        EXPECT_EQ(d.Port, c.Data.Port) << c.Address;
        // The record gives back an address that parses to the same record.
        const TFTPUserData again = ParseFTPURL(BuildFTPURL(d));
        EXPECT_EQ(again.Folder, d.Folder);
        EXPECT_EQ(again.Port, d.Port);
        EXPECT_EQ(again.Password, d.Password);
    }
}

TEST(FTPAddress, KeysNamesAndKinds) {
    EXPECT_EQ(ConnectionKey("ftp://anna:pw@host/packs/share.ini"), "ftp://anna:pw@host/packs/");
    EXPECT_EQ(ConnectionKey("ftp://anna:pw@host//"), "ftp://anna:pw@host/");
    EXPECT_EQ(ConnectionKey("ftp://anna:pw@host/packs\\/"), "ftp://anna:pw@host/packs\\");
    EXPECT_EQ(RemoteFileName("packs/de\\RUS.lng"), "RUS.lng");
    EXPECT_EQ(RemoteFileName("RUS.lng"), "RUS.lng");
    struct Kind {
        const char* Path;
        int Kind;
    } kinds[] = {{"ftp://a:b@h/x", 1},
                 {"FTP://a:b@h/x", 0},
                 {"\\\\srv\\share", 2},
                 {"\\\\", 0},
                 {"/home/anna", 0}};
    for (const auto& k : kinds)
        EXPECT_EQ(PathKind(k.Path), k.Kind) << k.Path;
}

TEST(FTPAddress, ThePasswordIsNeverShown) {
    struct Case {
        const char* Folder;
        const char* Shown;
    } cases[] = {
        {"ftp://anna:secret@host:21/packs", "ftp://anna@host:21/packs"},
        {"ftp://a@b.org:secret@host/packs", "ftp://a@b.org@host/packs"},
        {"ftp:\\\\anna:secret@host\\packs", "ftp:\\\\anna@host\\packs"},
        {"ftp://anna:secret", "ftp://anna"},
        {"/home/a:b@c", "/home/a:b@c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HidePassword(c.Folder), c.Shown);
        EXPECT_EQ(TfMain::DisplayFolder(c.Folder), c.Shown);
    }
}
