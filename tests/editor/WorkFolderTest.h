#pragma once
// A working folder of two packs (Russian in UTF8, English in ANSI) in the
// test's own program folder, a user who has a name, and the scripted host UI.

#include "editor/uVars.h"
#include "engine/uIni.h"
#include "support/TempDir.h"
#include "support/TestEnv.h"
#include "support_qt/ScriptedHostUI.h"

#include <QAction>
#include <QMenu>

#include <cstdlib>
#include <optional>
#include <string>

namespace lx::test {

inline const std::string kRus =
    "<SYSTEM>\r  <ENCODING>UTF8</ENCODING>\r  <LCID>$0419</LCID>\r</SYSTEM>\r<a>один</a>\r";
inline const std::string kEnu = "<SYSTEM>\r  <LCID>$0409</LCID>\r</SYSTEM>\r<a>one</a>\r";

/// A Russian system (the interface language follows it until one is chosen).
struct TRussianSystem {
    TEnv All{"LC_ALL", nullptr}, Messages{"LC_MESSAGES", nullptr}, Lang{"LANG", "ru_RU.UTF-8"};
};

/// The items of the Go menu that go to a pack (the menu also offers a
/// language by name).
inline QList<QAction*> GoPackItems(QMenu* go) {
    QList<QAction*> packs;
    for (QAction* a : go->actions())
        if (a->data().isValid())
            packs << a;
    return packs;
}

class TWorkFolderTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        Work = Dir.File("work");
        Dir.Write("work/RUS.lng", kRus);
        Dir.Write("work/ENU.lng", kEnu);
        WriteStr("user", "name", "Anna", editor::MainIniFileName());
    }
    std::string Work;
    TScriptedHostUI UI;
};

} // namespace lx::test
