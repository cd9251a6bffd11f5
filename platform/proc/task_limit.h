#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/proc/proc_file.h"

namespace kalupa {

// Where the process's pids controller lives, from /proc/self/cgroup.
// Its lines read "hierarchy-id:controllers:path". On the unified (v2)
// hierarchy the line is "0::/user.slice/..." and the path is below the
// cgroup mount itself; on a v1 or hybrid system the pids controller has its
// own line ("8:pids:/user.slice/...") and its own mount named after the
// controller list. The v1 line wins when both are there: a hybrid system
// binds pids to v1 and leaves the unified tree without it.
struct PidsCgroup {
    // The folder below the cgroup mount that holds the pids hierarchy: ""
    // for the unified one, the controller list ("pids") for v1.
    std::string_view hierarchy;
    // The cgroup's path inside that hierarchy, starting with "/".
    std::string_view path;
};
// Both views point into procSelfCgroup; nullopt when neither line is there.
std::optional<PidsCgroup> FindPidsCgroup(std::string_view procSelfCgroup);

// The folders to look for pids.max in, innermost first and ending with
// the hierarchy's root: for "/a/b" below base, base/a/b, base/a, base.
// Empty when the path does not start with "/" or climbs out with "..",
// which a process moved outside its cgroup namespace sees.
std::vector<std::string> CgroupLevels(std::string_view base, std::string_view path);

// pids.max reads "max" where a level sets no limit.
inline constexpr std::uint64_t kNoTaskLimit = std::numeric_limits<std::uint64_t>::max();

// The limit of a pids.max text: a count or kNoTaskLimit; nullopt when it is
// neither.
std::optional<std::uint64_t> ParsePidsMax(std::string_view text);

// A count alone on its line (pids.current, threads-max).
std::optional<std::uint64_t> ParseCount(std::string_view text);

// The number of threads on the system from /proc/loadavg, whose fourth
// field is "running/total" ("0.11 0.05 0.01 2/224 4915" gives 224).
std::optional<std::uint64_t> ParseLoadavgThreads(std::string_view text);

// floor((limit - current) * 100 / limit), 0 when nothing is left (also for a
// limit of 0, which forbids every new task).
std::int32_t FreeTaskPercent(std::uint64_t limit, std::uint64_t current);

// The percent of the user's task limit still free: the tightest limit
// (lowest free percentage) of the pids controller on the process's cgroup
// path, or where no level sets one, the kernel's threads-max against the
// threads running on the system. Every call reads the files afresh; the
// cgroup path is found once, when the reader is made.
class TaskLimit {
public:
    explicit TaskLimit(std::string procRoot = "/proc", std::string cgroupRoot = "/sys/fs/cgroup");

    // 0 to 100; 100 when no figure can be had.
    std::int32_t FreePercent();

private:
    struct Level {
        ProcFile max;
        ProcFile current;
    };

    std::optional<std::int32_t> TightestCgroupPercent();
    std::optional<std::int32_t> KernelThreadsPercent();

    std::vector<Level> levels_;
    ProcFile threadsMax_;
    ProcFile loadavg_;
    std::array<char, 64> limitBuffer_{};
    std::array<char, 64> countBuffer_{};
    std::array<char, 256> loadavgBuffer_{};
};

}  // namespace kalupa
