/*
 * Runs Ini against real files in a temporary folder, with FakeServices passing profile reads and
 * writes on to disk while recording them. The tests therefore look at two things: the bytes or
 * values that come back, and the calls Ini made to get them. They cover how the folder and file
 * path are formed, reading and writing Kalupa.ini, failed writes, and reads of other files named
 * by the caller.
 */
#include "settings/ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fake_services.h"
#include "tests/support/temporary_folder.h"

namespace kalupa {
namespace {

using testing::FakeServices;
using testing::ReadBytes;
using testing::TemporaryFolder;
using testing::WriteBytes;

TEST(IniFolderTest, AppFolderEndsInOneSlash) {
    struct Row {
        std::string appPath;
        std::string folder;
    };
    const std::vector<Row> rows = {
        {"/opt/kalupa", "/opt/kalupa/"},
        {"/opt/kalupa/", "/opt/kalupa/"},
        {"/", "/"},
        {"relative", "relative/"},
    };
    FakeServices services;
    for (const Row& row : rows) EXPECT_EQ(Ini(services, row.appPath).GetAppFolder(), row.folder) << row.appPath;
}

class IniTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so folder and services must stay above ini and
    // iniPath, which use them.
    TemporaryFolder folder;
    FakeServices services;
    Ini ini{services, folder.Path()};
    std::string iniPath = folder.File("Kalupa.ini");
};

TEST_F(IniTest, WritesAndReadsKalupaIniInTheProgramFolder) {
    EXPECT_NE(ini.WriteIni("Main", "Left", "1500"), 0);
    EXPECT_NE(ini.WriteIni("Main", "Top", "900"), 0);
    EXPECT_EQ(ReadBytes(iniPath), "[Main]\nLeft=1500\nTop=900\n");
    EXPECT_EQ(ini.ReadIni("Main", "Left"), "1500");
    // Section and key match whatever their case: "main" and "TOP" find Top under [Main].
    EXPECT_EQ(ini.ReadIni("main", "TOP"), "900");
    EXPECT_EQ(ini.ReadIni("Main", "Missing"), "");
    EXPECT_EQ(services.CallsOf<testing::WritePrivateProfileStringACall>(),
              (std::vector<testing::WritePrivateProfileStringACall>{{"Main", "Left", "1500", iniPath},
                                                                    {"Main", "Top", "900", iniPath}}));
}

TEST_F(IniTest, AFolderWithATrailingSlashGivesTheSameFile) {
    EXPECT_NE(Ini(services, folder.Path() + "/").WriteIni("Main", "Left", "1"), 0);
    EXPECT_EQ(ReadBytes(iniPath), "[Main]\nLeft=1\n");
}

TEST_F(IniTest, ReadsTheFileAgainOnEveryCall) {
    WriteBytes(iniPath, "[Main]\nSkin=1\n");
    EXPECT_EQ(ini.ReadIni("Main", "Skin"), "1");
    WriteBytes(iniPath, "[Main]\nSkin=2\n");
    EXPECT_EQ(ini.ReadIni("Main", "Skin"), "2");
}

TEST_F(IniTest, ValuesAreCutTo254Bytes) {
    WriteBytes(iniPath, "[Main]\nName=" + std::string(300, 'n') + "\n");
    EXPECT_EQ(ini.ReadIni("Main", "Name"), std::string(254, 'n'));
}

TEST_F(IniTest, AFailedWriteReportsZero) {
    // File only forms a path, so the folder "missing" does not exist and the write cannot create
    // its file.
    EXPECT_EQ(Ini(services, folder.File("missing")).WriteIni("Main", "Left", "1"), 0);
    WriteBytes(iniPath, "[Main]\nLeft=1\n");
    // Written as it stands, the line break would put a new section header into the file; the write
    // must return 0 and leave the old bytes.
    EXPECT_EQ(ini.WriteIni("Main", "Left", "2\n[Evil]"), 0);
    EXPECT_EQ(ReadBytes(iniPath), "[Main]\nLeft=1\n");
}

TEST_F(IniTest, ReadsAColourFileNextToThePictures) {
    WriteBytes(folder.File("blue.dat"), "[Color]\nBack=&HFF0000\n");
    EXPECT_EQ(ini.ReadIniFile("blue.dat", "Color", "Back"), "&HFF0000");
    EXPECT_EQ(ini.ReadIniFile("green.dat", "Color", "Back"), "");
}

TEST_F(IniTest, AFileNameNeverLeadsOutOfTheFolder) {
    // The program folder is a subfolder, so that "../x.dat" names a real file.
    TemporaryFolder outer;
    ASSERT_TRUE(std::filesystem::create_directories(outer.File("app/sub")));
    Ini inSubfolder(services, outer.File("app"));
    const std::string text = "[Color]\nBack=1\n";
    WriteBytes(outer.File("x.dat"), text);
    WriteBytes(outer.File("app/sub/x.dat"), text);
    WriteBytes(outer.File("app/x.dat"), text);
    // Shows that the plain name works from this folder, so the empty results below come from the
    // names and not from a bad setup.
    ASSERT_EQ(inSubfolder.ReadIniFile("x.dat", "Color", "Back"), "1");

    // Drops the record of the read above, or the last check would find it.
    services.calls.clear();
    const std::vector<std::string> names = {"../x.dat", "..\\x.dat", "sub/x.dat", outer.File("x.dat"), ".", ".."};
    for (const std::string& name : names)
        EXPECT_EQ(inSubfolder.ReadIniFile(name, "Color", "Back"), "") << name;
    // An empty value could also mean a file or key was not found; no recorded call proves the name
    // was turned down before any read.
    EXPECT_TRUE(services.CallsOf<testing::GetPrivateProfileStringACall>().empty());
}

}  // namespace
}  // namespace kalupa
