#include "platform/linux/instance_lock.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "tests/support/temporary_folder.h"

namespace kalupa {
namespace {

constexpr const char* kLockName = ".kalupa.lock";

struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Whether a write lock of another open file description could be had on the
// file now, as another process would try it.
bool WriteLockFree(const std::string& path) {
    int file = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (file < 0) return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    bool free = ::fcntl(file, F_OFD_SETLK, &lock) == 0;
    ::close(file);
    return free;
}

// The user nobody, to be another user than root; nullptr where the tests do
// not run as root, or there is no such user.
const passwd* Nobody() {
    if (::geteuid() != 0) return nullptr;
    return ::getpwnam("nobody");
}

// A child process that runs as nobody: what returns its exit status. With a
// pipe, the child may tell the parent when it is ready (one byte) and wait
// until the parent closes its end.
class AsNobody {
public:
    explicit AsNobody(const passwd& nobody, const std::function<int(int ready, int wait)>& what) {
        int toParent[2], toChild[2];
        if (::pipe(toParent) != 0 || ::pipe(toChild) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(toParent[0]);
            ::close(toChild[1]);
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody.pw_gid) != 0 || ::setuid(nobody.pw_uid) != 0)
                ::_exit(100);
            ::_exit(what(toParent[1], toChild[0]));
        }
        ::close(toParent[1]);
        ::close(toChild[0]);
        fromChild_ = toParent[0];
        toChild_ = toChild[1];
    }
    ~AsNobody() { Status(); }
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;

    // Waits for the child's byte; false when it ended without one.
    bool Ready() {
        char byte = 0;
        return ::read(fromChild_, &byte, 1) == 1;
    }
    // Lets the child go on, and waits for its status.
    int Status() {
        if (toChild_ >= 0) ::close(toChild_);
        if (fromChild_ >= 0) ::close(fromChild_);
        toChild_ = fromChild_ = -1;
        if (child_ > 0) {
            int status = 0;
            ::waitpid(child_, &status, 0);
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            child_ = -1;
        }
        return status_;
    }

private:
    pid_t child_ = -1;
    int fromChild_ = -1;
    int toChild_ = -1;
    int status_ = -1;
};

void Tell(int ready) {
    char byte = 1;
    if (::write(ready, &byte, 1) != 1) ::_exit(101);
}

void WaitForParent(int wait) {
    char byte = 0;
    while (::read(wait, &byte, 1) > 0) {
    }
}

TEST(InstanceLock, OneHolderPerProgramFolder) {
    testing::TemporaryFolder program, other;
    // The same folder by another name.
    std::string link = other.File("link");
    std::filesystem::create_directory_symlink(program.Path(), link);
    auto first = std::make_unique<InstanceLock>(program.Path());
    InstanceLock second(program.Path());
    InstanceLock byLink(link);
    InstanceLock elsewhere(other.Path());
    InstanceLock missing(other.File("missing"));
    EXPECT_FALSE(first->HeldElsewhere());
    EXPECT_TRUE(second.HeldElsewhere());
    EXPECT_TRUE(byLink.HeldElsewhere());
    EXPECT_FALSE(elsewhere.HeldElsewhere());
    EXPECT_FALSE(missing.HeldElsewhere()) << "a lock that cannot be taken does not stop the gauge";
    EXPECT_TRUE(second.HeldElsewhere()) << "the answer of the first call stays";
    ASSERT_TRUE(std::filesystem::is_regular_file(program.File(kLockName)));
    EXPECT_FALSE(WriteLockFree(program.File(kLockName))) << "the lock is a write lock on the lock file";
    first.reset();
    EXPECT_FALSE(std::filesystem::exists(program.File(kLockName))) << "its holder removes the file at its end";
    auto third = std::make_unique<InstanceLock>(program.Path());
    EXPECT_FALSE(third->HeldElsewhere()) << "the lock goes with its holder";
    third.reset();
    EXPECT_EQ(program.Names(), (std::set<std::string>{})) << "nothing is left in the folder";
}

TEST(InstanceLock, ALockFileLeftByACrashIsTakenAndOneInItsPlaceIsNotFollowed) {
    testing::TemporaryFolder program, elsewhere;
    {
        // Left by a copy that was killed: a file that nobody holds.
        int left = ::open(program.File(kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(left, 0);
        ::close(left);
        InstanceLock lock(program.Path());
        EXPECT_FALSE(lock.HeldElsewhere());
        InstanceLock second(program.Path());
        EXPECT_TRUE(second.HeldElsewhere()) << "the file left behind guards the folder once more";
    }
    EXPECT_FALSE(std::filesystem::exists(program.File(kLockName)));

    // What a writer of the folder may put in the file's place counts as no
    // lock, and nothing it leads to is opened or locked.
    std::string target = elsewhere.File("target");
    ::close(::open(target.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    struct Row {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    const Row rows[] = {
        {"a link to a file", [&](const std::string& path) { std::filesystem::create_symlink(target, path); }},
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        testing::TemporaryFolder folder;
        row.make(folder.File(kLockName));
        InstanceLock first(folder.Path());
        InstanceLock second(folder.Path());
        EXPECT_FALSE(first.HeldElsewhere());
        EXPECT_FALSE(second.HeldElsewhere()) << "better two gauges than none";
        EXPECT_TRUE(WriteLockFree(target));
        EXPECT_EQ(folder.Names(), (std::set<std::string>{kLockName})) << "left as it was";
    }
}

TEST(InstanceLock, TheLockFileOpensOnlyForThoseWhoMayWriteTheFolder) {
    // Read and write for each class that may write the folder, nothing for the others.
    struct Row {
        mode_t folder;
        mode_t file;
    };
    const Row rows[] = {{0755, 0600}, {0700, 0600}, {0775, 0660}, {0751, 0600}, {0777, 0666}, {0757, 0606}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "folder " << std::oct << row.folder);
        testing::TemporaryFolder program;
        ASSERT_EQ(::chmod(program.Path().c_str(), row.folder), 0);
        InstanceLock lock(program.Path());
        EXPECT_FALSE(lock.HeldElsewhere());
        struct stat folder = StatOf(program.Path()), file = StatOf(program.File(kLockName));
        EXPECT_TRUE(S_ISREG(file.st_mode));
        EXPECT_EQ(file.st_mode & 07777, row.file);
        EXPECT_EQ(file.st_uid, folder.st_uid);
        EXPECT_EQ(file.st_gid, folder.st_gid);
    }

    // Made by root in another user's folder, the file is that user's.
    const passwd* nobody = Nobody();
    if (!nobody) GTEST_SKIP() << "giving the file to the folder's owner needs root";
    testing::TemporaryFolder program;
    ASSERT_EQ(::chown(program.Path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(::chmod(program.Path().c_str(), 0775), 0);
    InstanceLock lock(program.Path());
    EXPECT_FALSE(lock.HeldElsewhere());
    struct stat file = StatOf(program.File(kLockName));
    EXPECT_EQ(file.st_uid, nobody->pw_uid);
    EXPECT_EQ(file.st_gid, nobody->pw_gid);
    EXPECT_EQ(file.st_mode & 07777, 0660u);
}

TEST(InstanceLock, AUserWhoMayNotWriteTheFolderNeitherHoldsNorMeetsTheLock) {
    const passwd* nobody = Nobody();
    if (!nobody) GTEST_SKIP() << "another user than the folder's writer needs root to be";
    testing::TemporaryFolder program;
    ASSERT_EQ(::chmod(program.Path().c_str(), 0755), 0);
    const std::string folder = program.Path();
    const std::string lockFile = program.File(kLockName);
    // Exit statuses of the child: what it found, or why it could not look.
    enum : int { kRunsBeside = 0, kMeetsTheLock = 1, kOpenedTheLockFile = 2, kUnreachable = 3 };

    // Without a copy of the folder's writer running: no lock, and no file.
    EXPECT_EQ(AsNobody(*nobody,
                       [&](int, int) {
                           if (::access(folder.c_str(), X_OK) != 0) return kUnreachable;
                           InstanceLock theirs(folder);
                           return theirs.HeldElsewhere() ? kMeetsTheLock : kRunsBeside;
                       })
                  .Status(),
              kRunsBeside);
    EXPECT_EQ(program.Names(), (std::set<std::string>{})) << "a user who may not write the folder makes no file";

    // While the writer's copy runs: nobody's runs beside it, and cannot open
    // the lock file at all, to read or to write.
    {
        InstanceLock owners(folder);
        ASSERT_FALSE(owners.HeldElsewhere());
        EXPECT_EQ(AsNobody(*nobody,
                           [&](int, int) {
                               for (int access : {O_RDONLY, O_RDWR}) {
                                   int file = ::open(lockFile.c_str(), access | O_CLOEXEC);
                                   if (file >= 0 || errno != EACCES) return kOpenedTheLockFile;
                               }
                               InstanceLock theirs(folder);
                               return theirs.HeldElsewhere() ? kMeetsTheLock : kRunsBeside;
                           })
                      .Status(),
                  kRunsBeside);
        InstanceLock second(folder);
        EXPECT_TRUE(second.HeldElsewhere()) << "the writer's copy still holds the folder";
    }

    // Holding the folder itself, as the lock once was, keeps no one out.
    AsNobody holder(*nobody, [&](int ready, int wait) {
        int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (directory < 0 || ::flock(directory, LOCK_EX | LOCK_NB) != 0) return kUnreachable;
        Tell(ready);
        WaitForParent(wait);
        return kRunsBeside;
    });
    ASSERT_TRUE(holder.Ready()) << "nobody could not lock the folder";
    InstanceLock owners(folder);
    EXPECT_FALSE(owners.HeldElsewhere());
    InstanceLock second(folder);
    EXPECT_TRUE(second.HeldElsewhere());
    EXPECT_EQ(holder.Status(), kRunsBeside);
}

}  // namespace
}  // namespace kalupa
