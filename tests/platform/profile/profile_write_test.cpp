/*
 * Runs ProfileFiles against real files in a temporary folder and checks the result code, nonzero
 * for a write that was made and 0 for one refused or failed, together with the bytes, permissions
 * and names found afterwards. Successful writes must change only what they need to, and
 * unsuccessful ones must leave file and folder as they were, without a temporary file beside them.
 * Some tests change state of the whole process, such as the umask, the effective user or the
 * file-size limit, and put it back before they check results.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/profile/profile_file.h"
#include "tests/support/temporary_folder.h"

namespace kalupa {
namespace {

using testing::ReadBytes;
using testing::TemporaryFolder;
using testing::WriteBytes;

// Follows links and drops the file type, leaving the permission bits with setuid, setgid and
// sticky. A file that cannot be examined gives 0, which matches none of the modes expected in
// these tests.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class ProfileWriteTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    // Built from `folder`, so it has to stay declared after it: members are initialised in the
    // order of their declaration.
    std::string path = folder.File("Kalupa.ini");
};

// Three writes go to the same file one after another: a replaced value, a new key, a new section.
// `expected` is carried along with them, so each comparison also covers the bytes left by the
// earlier writes.
TEST_F(ProfileWriteTest, KeepsEveryByteItDoesNotChange) {
    const std::string before =
        "\xEF\xBB\xBF; Kalupa settings\r\n"
        "\r\n"
        "[Main]\r\n"
        "  Left   =  1500 \r\n"
        "top=900\r\n"
        "Left=ignored\r\n"
        "a line of its own\r\n"
        "\r\n"
        "; skins\r\n"
        "[Skin]\r\n"
        "Index = 2\r\n";
    WriteBytes(path, before);

    // The names differ in case from those in the file, and [Main] holds two `Left` lines. Only the
    // first may change; "Left=ignored" has to survive the comparison of the whole file.
    ASSERT_NE(ProfileFiles().WritePrivateProfileStringA("MAIN", "left", "1600", path), 0);
    std::string expected = before;
    expected.replace(expected.find("1500"), 4, "1600");
    EXPECT_EQ(ReadBytes(path), expected);

    ASSERT_NE(ProfileFiles().WritePrivateProfileStringA("Main", "Edge", "1", path), 0);
    // The last line with a key in [Main] is "Left=ignored", so the new key belongs right behind
    // it, ahead of the line that has no equals sign.
    expected.insert(expected.find("a line of its own"), "Edge=1\r\n");
    EXPECT_EQ(ReadBytes(path), expected);

    ASSERT_NE(ProfileFiles().WritePrivateProfileStringA("Colors", "Back", "&HFFFFFF", path), 0);
    expected += "[Colors]\r\nBack=&HFFFFFF\r\n";
    EXPECT_EQ(ReadBytes(path), expected);

    EXPECT_EQ(ProfileFiles().GetPrivateProfileStringA("Main", "Left", "", 255, path), "1600");
    EXPECT_EQ(ProfileFiles().GetPrivateProfileStringA("Main", "Edge", "", 255, path), "1");
    EXPECT_EQ(ProfileFiles().GetPrivateProfileStringA("Colors", "Back", "", 255, path), "&HFFFFFF");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"Kalupa.ini"});
}

TEST_F(ProfileWriteTest, CreatesAMissingFileWithLfLines) {
    ASSERT_NE(ProfileFiles().WritePrivateProfileStringA("Main", "Left", "100", path), 0);
    ASSERT_NE(ProfileFiles().WritePrivateProfileStringA("Main", "Top", "", path), 0);
    EXPECT_EQ(ReadBytes(path), "[Main]\nLeft=100\nTop=\n");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"Kalupa.ini"});
}

TEST_F(ProfileWriteTest, NewFileGetsTheUsualPermissionsLessTheUmask) {
    struct Row {
        mode_t umask;
        mode_t mode;
    };
    // The expected mode is 0644 without the bits of the umask: 027 takes away the group's write
    // bit and all bits of others, which leaves 0640. The file is removed in each round because an
    // existing one would keep its old mode.
    for (Row row : {Row{022, 0644}, Row{077, 0600}, Row{0, 0644}, Row{027, 0640}}) {
        ::unlink(path.c_str());
        // The umask belongs to the whole process. It is put back before ASSERT_NE, which leaves
        // the function at once when it fails and would otherwise pass the changed umask on to
        // later tests.
        mode_t saved = ::umask(row.umask);
        std::int32_t result = ProfileFiles().WritePrivateProfileStringA("Main", "Left", "1", path);
        ::umask(saved);
        ASSERT_NE(result, 0);
        EXPECT_EQ(ModeOf(path), row.mode) << "umask " << std::oct << row.umask;
    }
}

TEST_F(ProfileWriteTest, KeepsThePermissionsOfTheOldFile) {
    // 0664 is a mode that a new file does not get under the 0644 rule, so this round shows that
    // the mode really comes from the old file.
    for (mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}}) {
        WriteBytes(path, "[Main]\nLeft=1\n");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_NE(ProfileFiles().WritePrivateProfileStringA("Main", "Left", "2", path), 0);
        EXPECT_EQ(ModeOf(path), mode);
    }
}

TEST_F(ProfileWriteTest, ALinkStaysALinkAndItsFileChanges) {
    std::string real = folder.File("real.ini");
    WriteBytes(real, "[Main]\nLeft=1\n");
    // The target is relative to the folder of the link, not to the working directory, so the
    // writer has to resolve it from there.
    ASSERT_EQ(::symlink("real.ini", path.c_str()), 0);
    ASSERT_NE(ProfileFiles().WritePrivateProfileStringA("Main", "Left", "2", path), 0);
    struct stat info {};
    // lstat looks at the link itself; stat would follow it and report a regular file even if the
    // link were still there.
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ReadBytes(real), "[Main]\nLeft=2\n");
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"Kalupa.ini", "real.ini"}));
}

// Root passes every permission check, so a folder the writer may not change
// needs a writer that is not root.
class AsNobody {
public:
    // The group goes first, because without root as effective user the group could no longer be
    // changed freely. Only the effective ids change; the real user stays root, which is what lets
    // the destructor switch back.
    AsNobody() {
        if (::geteuid() != 0) return;
        switched_ = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
        // Covers the half-done case, where the group was changed and the user was not.
        if (!switched_) ::setegid(0);
    }
    ~AsNobody() {
        if (!switched_) return;
        // The reverse order of the constructor: root has to be back as the user before the group
        // can be restored. Going on with the wrong ids would falsify the tests that follow, so a
        // failure ends the process.
        if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
    }
    // A copy would carry `switched_` along, and whichever object died first would bring root back
    // while the other was still in use.
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;

    // Also true if the process was not root to begin with; false only when it still is root after
    // trying to switch.
    bool Usable() const { return switched_ || ::geteuid() != 0; }

private:
    bool switched_ = false;
};

struct FailureRow {
    std::string name;
    // Puts in place what the write meets; returns the path to write to.
    std::function<std::string(TemporaryFolder& folder)> arrange;
    // Set for rows that rely on permission bits, which do not hold root back.
    bool asNobody = false;
};

const std::string kOldText = "; keep me\n[Main]\nLeft=1\n";

std::vector<FailureRow> FailureRows() {
    return {
        {"a directory where the file should be",
         [](TemporaryFolder& folder) {
             ::mkdir(folder.File("Kalupa.ini").c_str(), 0755);
             return folder.File("Kalupa.ini");
         }},
        {"a folder that does not exist", [](TemporaryFolder& folder) { return folder.File("missing/Kalupa.ini"); }},
        {"a path through a regular file",
         [](TemporaryFolder& folder) {
             // A regular file stands where the path needs a directory, so the path cannot be
             // resolved.
             WriteBytes(folder.File("plain"), kOldText);
             return folder.File("plain/Kalupa.ini");
         }},
        {"a FIFO where the file should be",
         [](TemporaryFolder& folder) {
             ::mkfifo(folder.File("Kalupa.ini").c_str(), 0644);
             // An ordinary open for reading would wait here until someone opened the FIFO for
             // writing, so this row also shows that the write returns at all.
             return folder.File("Kalupa.ini");
         }},
        {"a link that leads nowhere",
         [](TemporaryFolder& folder) {
             ::symlink("nowhere.ini", folder.File("Kalupa.ini").c_str());
             // The names are compared afterwards, so creating nowhere.ini through the link would
             // count as a failure too.
             return folder.File("Kalupa.ini");
         }},
        {"a link to a directory",
         [](TemporaryFolder& folder) {
             ::mkdir(folder.File("directory").c_str(), 0755);
             ::symlink("directory", folder.File("Kalupa.ini").c_str());
             return folder.File("Kalupa.ini");
         }},
        {"a file over a mebibyte",
         [](TemporaryFolder& folder) {
             // The truncate that follows makes the file longer, to 52428800 bytes: the old text
             // stays in front and zero bytes fill the rest.
             WriteBytes(folder.File("Kalupa.ini"), kOldText);
             ::truncate(folder.File("Kalupa.ini").c_str(), 50 * 1024 * 1024);
             return folder.File("Kalupa.ini");
         }},
        {"an empty path", [](TemporaryFolder&) { return std::string(); }},
        {"a read-only folder",
         [](TemporaryFolder& folder) {
             // Without write permission on the folder, no new file can be created in it or renamed
             // over the old one.
             WriteBytes(folder.File("Kalupa.ini"), kOldText);
             ::chmod(folder.Path().c_str(), 0555);
             return folder.File("Kalupa.ini");
         },
         true},
        {"a file the writer cannot read",
         [](TemporaryFolder& folder) {
             // The folder is opened to everyone, so creating a file there would work. What has to
             // stop the write is that the old text cannot be read; replacing the file regardless
             // would lose it.
             WriteBytes(folder.File("Kalupa.ini"), kOldText);
             ::chmod(folder.File("Kalupa.ini").c_str(), 0200);
             ::chmod(folder.Path().c_str(), 0777);
             return folder.File("Kalupa.ini");
         },
         true},
    };
}

// The bytes of everything at a path, links and FIFOs not followed.
std::string Snapshot(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "missing";
    if (S_ISLNK(info.st_mode)) return "link";
    if (S_ISFIFO(info.st_mode)) return "fifo";
    if (S_ISDIR(info.st_mode)) return "directory";
    std::ifstream file(path, std::ios::binary);
    // 64 bytes hold all 24 bytes of kOldText. For longer files, the size and the mode in the
    // result add to what is compared.
    std::string head(64, '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(file.gcount()));
    return "file " + std::to_string(info.st_size) + " " + std::to_string(info.st_mode & 07777) + " " + head;
}

TEST_F(ProfileWriteTest, AWriteThatCannotCompleteLeavesEverythingAsItWas) {
    for (const FailureRow& row : FailureRows()) {
        // Each row gets a folder of its own, since some rows change its permissions. Mode 0755
        // lets another user enter it, so that the rows run as nobody fail for the reason they
        // arrange and not on the way in.
        TemporaryFolder caseFolder;
        ::chmod(caseFolder.Path().c_str(), 0755);
        std::string target = row.arrange(caseFolder);
        std::set<std::string> namesBefore = caseFolder.Names();
        std::string before = Snapshot(target);
        std::int32_t result = -1;
        {
            // The inner block limits the switch to the write alone. At its end, and on `continue`
            // as well, the destructor brings root back, so the snapshot and the removal of the
            // folder run with the original rights.
            std::optional<AsNobody> nobody;
            if (row.asNobody) nobody.emplace();
            if (nobody && !nobody->Usable()) {
                ADD_FAILURE() << row.name << ": cannot give up root for this case";
                continue;
            }
            result = ProfileFiles().WritePrivateProfileStringA("Main", "Left", "2", target);
        }
        EXPECT_EQ(result, 0) << row.name;
        EXPECT_EQ(Snapshot(target), before) << row.name;
        EXPECT_EQ(caseFolder.Names(), namesBefore) << row.name << ": a temporary file was left";
    }
}

TEST_F(ProfileWriteTest, AWriteCutShortLeavesTheOldFileWhole) {
    // A file-size limit makes the write of the new file stop part way, the way a
    // full disk does; it holds for root too.
    WriteBytes(path, kOldText);
    std::string longValue(4096, 'x');
    // A write beyond the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write reports an error instead, and the code under test can react to it.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    // 1024 bytes are too few for a value of 4096. Only the soft limit is lowered; with the hard
    // limit untouched, a process without root can raise it again.
    limited.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::int32_t result = ProfileFiles().WritePrivateProfileStringA("Main", "Left", longValue, path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler are both restored before the checks, because the limit applies to any
    // regular file the process writes, a test log included.
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadBytes(path), kOldText);
    EXPECT_EQ(folder.Names(), std::set<std::string>{"Kalupa.ini"});
}

struct InjectionRow {
    std::string name;
    std::string section;
    std::string key;
    std::string value;
};

TEST_F(ProfileWriteTest, InjectedLinesAreRefused) {
    using namespace std::string_literals;
    const std::vector<InjectionRow> rows = {
        {"LF in the value", "Main", "Left", "1\n[Shell]\nCommand=rm"},
        {"CRLF in the value", "Main", "Left", "1\r\nTop=0"},
        {"CR in the value", "Main", "Left", "1\rTop=0"},
        {"NUL in the value", "Main", "Left", "1\0Top=0"s},
        {"LF in the key", "Main", "Top=0\nLeft", "1"},
        {"CR in the key", "Main", "Left\r", "1"},
        {"NUL in the key", "Main", "Le\0ft"s, "1"},
        {"LF in the section", "Main]\n[Other", "Left", "1"},
        {"CR in the section", "Main\r", "Left", "1"},
        {"NUL in the section", "Ma\0in"s, "Left", "1"},
        {"a closing bracket in the section", "Main] x", "Left", "1"},
        {"an equals sign in the key", "Main", "Left=5", "1"},
    };
    WriteBytes(path, kOldText);
    // Never created by the test itself: a refused write must not leave even an empty file behind,
    // which the names compared after the loop confirm.
    std::string missing = folder.File("new.ini");
    for (const InjectionRow& row : rows) {
        EXPECT_EQ(ProfileFiles().WritePrivateProfileStringA(row.section, row.key, row.value, path), 0) << row.name;
        EXPECT_EQ(ReadBytes(path), kOldText) << row.name;
        EXPECT_EQ(ProfileFiles().WritePrivateProfileStringA(row.section, row.key, row.value, missing), 0) << row.name;
    }
    EXPECT_EQ(folder.Names(), std::set<std::string>{"Kalupa.ini"});
}

TEST_F(ProfileWriteTest, ValuesReadBackAsWritten) {
    // Several of these would mean something else at the start of a line: a comment, a section.
    // Behind "Value=" they are plain text, and "=x=" shows that the first equals sign alone
    // separates the key.
    const std::vector<std::string> values = {"1500", "", "a b", "=x=", "; not a comment", "\xE6\x97\xA5\xE6\x9C\xAC",
                                             "[Main]"};
    for (const std::string& value : values) {
        ASSERT_NE(ProfileFiles().WritePrivateProfileStringA("Main", "Value", value, path), 0) << value;
        // The default differs from all values written, so an empty value that reads back as "" can
        // be told from a key that was not found.
        EXPECT_EQ(ProfileFiles().GetPrivateProfileStringA("Main", "Value", "DEFAULT", 255, path), value);
    }
    // Seven writes leave a single `Value` line: the first creates the file and the others replace
    // the value in place.
    EXPECT_EQ(ReadBytes(path), "[Main]\nValue=[Main]\n");
}

}  // namespace
}  // namespace kalupa
