// A program built with an embedded language record reads it at run time.
#include "runtime/uLexivane.h"
#include "support/TempDir.h"

#include <QFile>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>

using namespace lx;
using RecordTest = lx::test::TempDirTest;

TEST(EmbeddedRecord, TheProgramReadsItsOwnRecord) {
    QFile res(QString::fromLatin1(kXMLAppDataResource));
    ASSERT_TRUE(res.open(QIODevice::ReadOnly));
    EXPECT_EQ(res.size(), 1024);

    TXMLAppData d;
    ASSERT_TRUE(XMLAppServer().ReadDataFromResource(d));
    EXPECT_TRUE(d.XMLAppExists);
    EXPECT_FALSE(d.ForcedUseXMLApp);
    EXPECT_EQ(d.CurrentPack, "RUS.LNG");
    EXPECT_EQ(d.PackFolder, "\\lang\\");
    EXPECT_EQ(d.UnitFileName, "/src/fmain.cpp");
    std::string unit;
    EXPECT_TRUE(XMLAppServer().XMLAppExistsInProject(unit));
    EXPECT_EQ(unit, "/src/fmain.cpp");
}

// The record names the pack and its folder (relative to the program): the
// pack is found there, wherever the program was started from.
TEST_F(RecordTest, FormsWithoutAnApplicationComponentFollowTheRecord) {
    std::filesystem::create_directories(Dir.Path() + "/lang");
    TXMLTreeItem pack;
    pack.SetEncoding(TPackEncoding::UTF8);
    static_cast<TXMLTreeItem*>(pack.AddGlobalItem("fMain_lblInfo_text"))->SetText(u"Сведения");
    pack.SaveToFile(Dir.Path() + "/lang/rus.lng");

    QWidget form;
    form.setObjectName("fMain");
    auto* info = new QLabel("Info", &form);
    info->setObjectName("lblInfo");
    auto* lx = new TLXForm(&form);
    lx->SetFileName("own.lng");
    EXPECT_EQ(lx->GetManFileName(), Dir.Path() + "/lang/RUS.LNG");
    form.show();
    EXPECT_EQ(info->text(), QString::fromUtf8("Сведения"));
    lx->SetStatus(TXMLBaseClass::csWorkAlone); // the record is not forced
    EXPECT_EQ(lx->GetManFileName(), Dir.Path() + "/own.lng");
}
