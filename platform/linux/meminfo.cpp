#include "platform/linux/meminfo.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/hot.h"

namespace kalupa {
namespace {

// Figures in kB above this would overflow a byte count.
constexpr std::uint64_t kLargestKilobytes = std::numeric_limits<std::uint64_t>::max() / 1024;

// What a value's blanks are: spaces and tabs, and after the unit also
// carriage returns.
enum class Blanks { SpacesAndTabs, AndCarriageReturns };

// Where text's first character that is not a blank lies; the text's size
// when there is none. (Compared one by one: the file is read every tick, and
// find_first_not_of searches its set anew for every character.)
KALUPA_HOT std::size_t SkipBlanks(std::string_view text, Blanks blanks) {
    const bool carriageReturns = blanks == Blanks::AndCarriageReturns;
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || (carriageReturns && text[at] == '\r'))) ++at;
    return at;
}

// The number of a "Key:   value kB" line's value part, or nullopt when the
// value is not a plain count of kB.
KALUPA_HOT std::optional<std::uint64_t> ParseKilobytes(std::string_view value) {
    const auto start = SkipBlanks(value, Blanks::SpacesAndTabs);
    if (start == value.size()) return std::nullopt;
    value.remove_prefix(start);
    std::uint64_t kilobytes = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), kilobytes);
    if (error != std::errc{} || kilobytes > kLargestKilobytes) return std::nullopt;
    std::string_view unit(end, static_cast<std::size_t>(value.data() + value.size() - end));
    unit.remove_prefix(SkipBlanks(unit, Blanks::AndCarriageReturns));
    while (!unit.empty() && (unit.back() == ' ' || unit.back() == '\t' || unit.back() == '\r')) unit.remove_suffix(1);
    if (!unit.empty() && unit != "kB") return std::nullopt;
    return kilobytes;
}

struct MeminfoFields {
    std::optional<std::uint64_t> total;
    std::optional<std::uint64_t> available;
    std::optional<std::uint64_t> free;
    std::optional<std::uint64_t> buffers;
    std::optional<std::uint64_t> cached;
};

KALUPA_HOT std::optional<std::uint64_t>* FieldFor(MeminfoFields& fields, std::string_view key) {
    if (key == "MemTotal") return &fields.total;
    if (key == "MemAvailable") return &fields.available;
    if (key == "MemFree") return &fields.free;
    if (key == "Buffers") return &fields.buffers;
    if (key == "Cached") return &fields.cached;
    return nullptr;
}

KALUPA_HOT MeminfoFields ParseFields(std::string_view text) {
    MeminfoFields fields;
    while (!text.empty()) {
        const auto lineEnd = text.find('\n');
        const auto line = text.substr(0, lineEnd);
        text = lineEnd == std::string_view::npos ? std::string_view{} : text.substr(lineEnd + 1);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        auto* field = FieldFor(fields, line.substr(0, colon));
        // The kernel writes each key once; a repeated key keeps its first value.
        if (field != nullptr && !field->has_value()) *field = ParseKilobytes(line.substr(colon + 1));
        // Where the kernel gives the available figure (every kernel since
        // 3.14, on the file's third line), the free, buffers and cached ones
        // are not used, and the fifty lines after it need no look.
        if (fields.total && fields.available) break;
    }
    return fields;
}

std::optional<std::uint64_t> AvailableKilobytes(const MeminfoFields& fields) {
    if (fields.available) return fields.available;
    if (!fields.free) return std::nullopt;
    const std::uint64_t sum = *fields.free + fields.buffers.value_or(0) + fields.cached.value_or(0);
    // Each part is below kLargestKilobytes, so the sum cannot wrap.
    if (sum > kLargestKilobytes) return std::nullopt;
    return sum;
}

}  // namespace

KALUPA_HOT std::optional<MemoryStatus> ParseMeminfo(std::string_view text) {
    const MeminfoFields fields = ParseFields(text);
    if (!fields.total || *fields.total == 0) return std::nullopt;
    const auto available = AvailableKilobytes(fields);
    if (!available) return std::nullopt;

    const std::uint64_t total = *fields.total;
    const std::uint64_t used = *available >= total ? 0 : total - *available;
    // ((usedBytes * 100) + totalBytes / 2) / totalBytes, worked in kB: a byte
    // count is 1024 times the kB figure, so half the total is exactly 512 times
    // it, and the quotient is the same without the risk of overflow.
    const std::uint64_t load = (used * 200 + total) / (total * 2);

    MemoryStatus status;
    status.dwMemoryLoad = static_cast<std::uint32_t>(load > 100 ? 100 : load);
    status.dwTotalPhys = total * 1024;
    status.dwAvailPhys = *available * 1024;
    return status;
}

MeminfoReader::MeminfoReader(std::string path) : file_(path) {}

KALUPA_HOT std::optional<MemoryStatus> MeminfoReader::Read() {
    return ParseMeminfo(file_.Read(buffer_));
}

}  // namespace kalupa
