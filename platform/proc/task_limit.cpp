#include "platform/proc/task_limit.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <utility>

#include "platform/hot.h"

namespace kalupa {
namespace {

constexpr std::int32_t kUnknown = 100;

// Blanks compared one by one: find_first_not_of searches its set anew for
// every character, and these files are read every tick.
std::string_view TrimLine(std::string_view text) {
    auto blank = [](char character) { return character == ' ' || character == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && (blank(text.back()) || text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    return text;
}

KALUPA_HOT std::optional<std::uint64_t> ParseDigits(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char character : digits) {
        if (character < '0' || character > '9') return std::nullopt;
        if (__builtin_mul_overflow(value, 10u, &value) ||
            __builtin_add_overflow(value, static_cast<unsigned>(character - '0'), &value))
            return std::nullopt;
    }
    return value;
}

bool ListsController(std::string_view controllers, std::string_view wanted) {
    while (true) {
        const auto comma = controllers.find(',');
        if (controllers.substr(0, comma) == wanted) return true;
        if (comma == std::string_view::npos) return false;
        controllers.remove_prefix(comma + 1);
    }
}

// The whole of a small file that is read once, when the reader is made.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

std::optional<PidsCgroup> FindPidsCgroup(std::string_view procSelfCgroup) {
    std::optional<PidsCgroup> unified;
    while (!procSelfCgroup.empty()) {
        const auto lineEnd = procSelfCgroup.find('\n');
        const auto line = procSelfCgroup.substr(0, lineEnd);
        procSelfCgroup = lineEnd == std::string_view::npos ? std::string_view{} : procSelfCgroup.substr(lineEnd + 1);

        const auto firstColon = line.find(':');
        if (firstColon == std::string_view::npos) continue;
        const auto secondColon = line.find(':', firstColon + 1);
        if (secondColon == std::string_view::npos) continue;
        const auto hierarchyId = line.substr(0, firstColon);
        const auto controllers = line.substr(firstColon + 1, secondColon - firstColon - 1);
        const auto path = line.substr(secondColon + 1);
        if (path.empty() || path.front() != '/') continue;

        if (hierarchyId == "0" && controllers.empty()) {
            if (!unified) unified = PidsCgroup{"", path};
        } else if (ListsController(controllers, "pids")) {
            return PidsCgroup{controllers, path};
        }
    }
    return unified;
}

std::vector<std::string> CgroupLevels(std::string_view base, std::string_view path) {
    if (path.empty() || path.front() != '/') return {};
    std::vector<std::string_view> names;
    for (auto rest = path.substr(1); !rest.empty();) {
        const auto slash = rest.find('/');
        const auto name = rest.substr(0, slash);
        if (name == "..") return {};
        if (!name.empty() && name != ".") names.push_back(name);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }

    std::vector<std::string> levels;
    std::string folder(base);
    levels.push_back(folder);
    for (const auto name : names) {
        folder.append("/").append(name);
        levels.push_back(folder);
    }
    std::reverse(levels.begin(), levels.end());
    return levels;
}

std::optional<std::uint64_t> ParsePidsMax(std::string_view text) {
    const auto value = TrimLine(text);
    if (value == "max") return kNoTaskLimit;
    return ParseDigits(value);
}

std::optional<std::uint64_t> ParseCount(std::string_view text) {
    return ParseDigits(TrimLine(text));
}

namespace {

// Blanks compared one by one: find_first_of searches its set anew for every
// character, and the file is read every tick. Spaces, tabs and the line's
// end are all at or below ' ', so one comparison passes most characters of
// a field.
constexpr std::uint64_t kBlanks = (std::uint64_t{1} << ' ') | (std::uint64_t{1} << '\t');
constexpr std::uint64_t kFieldEnds = kBlanks | (std::uint64_t{1} << '\n');

constexpr bool Among(char character, std::uint64_t set) {
    const auto code = static_cast<unsigned char>(character);
    return code <= ' ' && ((set >> code) & 1) != 0;
}

// The load file is read twice a tick. Its fields found this way take about
// 245 instructions a reading (bench/instructions, busy); a loop over the
// characters, one test each, takes about 450.
//
// Where the field from at ends: at its first space, tab or line end. Eight
// characters are looked at at once where the machine keeps a word's first
// byte lowest: a field's characters are above ' ', most often all of them.
KALUPA_HOT const char* FieldEnd(const char* at, const char* end) {
    if constexpr (std::endian::native == std::endian::little) {
        while (end - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, at, sizeof word);
            // The bytes at or below ' ' (none above 0x7F), of which the
            // lowest is found exactly.
            const std::uint64_t low = (word - 0x2121212121212121) & ~word & 0x8080808080808080;
            if (low == 0) {
                at += 8;
                continue;
            }
            at += std::countr_zero(low) / 8;
            if (Among(*at, kFieldEnds)) return at;
            // Another control character is the field's own.
            ++at;
        }
    }
    while (at != end && !Among(*at, kFieldEnds)) ++at;
    return at;
}

}  // namespace

KALUPA_HOT std::optional<std::uint64_t> ParseLoadavgThreads(std::string_view text) {
    // "load1 load5 load15 running/total last-pid"
    const char* at = text.data();
    const char* const end = at + text.size();
    const char* field = at;
    for (int index = 0; index < 4; ++index) {
        while (at != end && Among(*at, kBlanks)) ++at;
        if (at == end) return std::nullopt;
        field = at;
        at = FieldEnd(at, end);
    }
    const char* slash = field;
    while (slash != at && *slash != '/') ++slash;
    if (slash == at || !ParseDigits(std::string_view(field, static_cast<std::size_t>(slash - field))))
        return std::nullopt;
    return ParseDigits(std::string_view(slash + 1, static_cast<std::size_t>(at - slash - 1)));
}

std::int32_t FreeTaskPercent(std::uint64_t limit, std::uint64_t current) {
    if (current >= limit) return 0;
    const std::uint64_t free = limit - current;
    // Both counts may be anything a file says; 128 bits keep the product
    // exact where 64 would not.
    if (free > std::numeric_limits<std::uint64_t>::max() / 100)
        return static_cast<std::int32_t>(static_cast<unsigned __int128>(free) * 100 / limit);
    return static_cast<std::int32_t>(free * 100 / limit);
}

TaskLimit::TaskLimit(std::string procRoot, std::string cgroupRoot)
    : threadsMax_(procRoot + "/sys/kernel/threads-max"), loadavg_(procRoot + "/loadavg") {
    const std::string selfCgroup = ReadWholeFile(procRoot + "/self/cgroup");
    const auto cgroup = FindPidsCgroup(selfCgroup);
    if (!cgroup) return;
    std::string base = cgroupRoot;
    if (!cgroup->hierarchy.empty()) base.append("/").append(cgroup->hierarchy);
    for (const auto& folder : CgroupLevels(base, cgroup->path)) {
        // The root of a hierarchy, and any cgroup whose parent did not enable
        // the controller, has no pids files.
        ProcFile max(folder + "/pids.max");
        if (!max.IsOpen()) continue;
        ProcFile current(folder + "/pids.current");
        if (current.IsOpen()) levels_.push_back(Level{std::move(max), std::move(current)});
    }
}

KALUPA_HOT std::int32_t TaskLimit::FreePercent() {
    if (const auto percent = TightestCgroupPercent()) return *percent;
    return KernelThreadsPercent().value_or(kUnknown);
}

KALUPA_HOT std::optional<std::int32_t> TaskLimit::TightestCgroupPercent() {
    std::optional<std::int32_t> tightest;
    for (const auto& level : levels_) {
        const auto limit = ParsePidsMax(level.max.Read(limitBuffer_));
        if (!limit || *limit == kNoTaskLimit) continue;
        const auto current = ParseCount(level.current.Read(countBuffer_));
        if (!current) continue;
        const std::int32_t percent = FreeTaskPercent(*limit, *current);
        if (!tightest || percent < *tightest) tightest = percent;
    }
    return tightest;
}

KALUPA_HOT std::optional<std::int32_t> TaskLimit::KernelThreadsPercent() {
    const auto limit = ParseCount(threadsMax_.Read(limitBuffer_));
    if (!limit || *limit == 0) return std::nullopt;
    const auto threads = ParseLoadavgThreads(loadavg_.Read(loadavgBuffer_));
    if (!threads) return std::nullopt;
    return FreeTaskPercent(*limit, *threads);
}

}  // namespace kalupa
