#include "platform/proc/meminfo.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/hot.h"

namespace kalupa {
namespace {

// Figures in kB above this would overflow a byte count.
constexpr std::uint64_t kLargestKilobytes = std::numeric_limits<std::uint64_t>::max() / 1024;

// The file is read twice a tick, and its reading is the largest part of the
// tick's own work: read a word at a time, as below, the three lines it needs
// take about 400 instructions a reading (bench/instructions, busy), and about
// 950 with the same rules kept a character at a time and the lines split with
// the library's searches, about 1,100 instructions a tick more.
//
// Where the run of spaces and tabs from at ends. The kernel pads each value
// to its column with spaces, read here a word at a time where the machine
// keeps a word's first byte lowest.
KALUPA_HOT const char* SkipSpacesAndTabs(const char* at, const char* end) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kSpaces = 0x2020202020202020;
        while (end - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, at, sizeof word);
            if (word != kSpaces) {
                at += std::countr_zero(word ^ kSpaces) / 8;
                break;
            }
            at += 8;
        }
    }
    while (at != end && (*at == ' ' || *at == '\t')) ++at;
    return at;
}

// Digits past sixteen may pass the bound; such a number is read again here,
// with each digit checked.
KALUPA_COLD std::optional<std::uint64_t> ParseLongKilobytes(const char* digits, const char* end) {
    std::uint64_t kilobytes = 0;
    for (; digits != end; ++digits) {
        // Past a tenth of the bound, one more digit goes past it.
        if (kilobytes > kLargestKilobytes / 10) return std::nullopt;
        kilobytes = kilobytes * 10 + static_cast<std::uint64_t>(*digits - '0');
    }
    if (kilobytes > kLargestKilobytes) return std::nullopt;
    return kilobytes;
}

// The number of a "Key:   value kB" line's value part, read from at (just
// after the colon) up to the line's end: nullopt when the value is not a
// plain count of kB. at is left within the line, at its end where the value
// is good.
KALUPA_HOT std::optional<std::uint64_t> ParseKilobytes(const char*& at, const char* end) {
    at = SkipSpacesAndTabs(at, end);
    const char* const digits = at;
    std::uint64_t kilobytes = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Eight digits at a time, as many as the kernel writes for most
        // figures: a word whose bytes are all from '0' to '9' is their number.
        while (end - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, at, sizeof word);
            // Each byte's high half is 3, and stays 3 with 6 added (no byte
            // that passes the first test carries into the next).
            constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0;
            if ((word & kHighHalves) != 0x3030303030303030 ||
                ((word + 0x0606060606060606) & kHighHalves) != 0x3030303030303030)
                break;
            word -= 0x3030303030303030;
            // Pairs of digits, then fours, then the eight (the first byte is the highest digit).
            word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FF;
            word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFF;
            word = (word * 10000 + (word >> 32)) & 0xFFFFFFFF;
            kilobytes = kilobytes * 100'000'000 + word;
            at += 8;
        }
    }
    for (; at != end; ++at) {
        const unsigned digit = static_cast<unsigned char>(*at) - unsigned{'0'};
        if (digit > 9) break;
        kilobytes = kilobytes * 10 + digit;
    }
    if (at == digits) return std::nullopt;
    // Sixteen digits stay below the bound.
    static_assert(kLargestKilobytes > 9'999'999'999'999'999);
    if (at - digits > 16) {
        const auto checked = ParseLongKilobytes(digits, at);
        if (!checked) return std::nullopt;
        kilobytes = *checked;
    }
    // The unit: "kB" or none, with blanks (carriage returns too) around it;
    // most often the kernel's own " kB" and the line's end.
    if (end - at >= 4 && std::memcmp(at, " kB\n", 4) == 0) {
        at += 3;
        return kilobytes;
    }
    auto blank = [](char character) { return character == ' ' || character == '\t' || character == '\r'; };
    while (at != end && blank(*at)) ++at;
    if (end - at >= 2 && at[0] == 'k' && at[1] == 'B') at += 2;
    while (at != end && blank(*at)) ++at;
    if (at != end && *at != '\n') return std::nullopt;
    return kilobytes;
}

struct MeminfoFields {
    std::optional<std::uint64_t> total;
    std::optional<std::uint64_t> available;
    std::optional<std::uint64_t> free;
    std::optional<std::uint64_t> buffers;
    std::optional<std::uint64_t> cached;
};

// Whether the line at at starts with a field's key (its name and a colon:
// no name has one, so this is the line up to its first colon), and at past
// the key where it does.
KALUPA_HOT bool StartsWithKey(const char*& at, const char* end, std::string_view key) {
    if (static_cast<std::size_t>(end - at) < key.size() || std::memcmp(at, key.data(), key.size()) != 0) return false;
    at += key.size();
    return true;
}

// On from wherever a line's reading stopped to the start of the next line.
KALUPA_HOT void NextLine(const char*& at, const char* end) {
    if (at != end && *at != '\n') {
        const void* newline = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
        at = newline ? static_cast<const char*>(newline) : end;
    }
    if (at != end) ++at;
}

// Each field from the first line with its key (the kernel writes each key
// once). The free, buffers and cached figures make the available one only
// where the kernel gives none (before 3.14; since, MemAvailable is the third
// line): their lines are noted on the way and read only then. Once the total
// and the available figure are read, the lines after them need no look.
KALUPA_HOT MeminfoFields ParseFields(std::string_view text) {
    MeminfoFields fields;
    bool totalSeen = false;
    bool availableSeen = false;
    std::array<const char*, 3> otherValues{};
    const char* at = text.data();
    const char* const end = at + text.size();
    for (; at != end; NextLine(at, end)) {
        if (!totalSeen && StartsWithKey(at, end, "MemTotal:")) {
            totalSeen = true;
            fields.total = ParseKilobytes(at, end);
        } else if (!availableSeen && StartsWithKey(at, end, "MemAvailable:")) {
            availableSeen = true;
            fields.available = ParseKilobytes(at, end);
        } else {
            constexpr std::array<std::string_view, 3> kOtherKeys{"MemFree:", "Buffers:", "Cached:"};
            for (std::size_t other = 0; other < kOtherKeys.size(); ++other) {
                if (otherValues[other] || !StartsWithKey(at, end, kOtherKeys[other])) continue;
                otherValues[other] = at;
                break;
            }
        }
        if (fields.total && fields.available) return fields;
    }
    std::optional<std::uint64_t>* const others[] = {&fields.free, &fields.buffers, &fields.cached};
    for (std::size_t other = 0; other < otherValues.size(); ++other) {
        if (const char* value = otherValues[other]) *others[other] = ParseKilobytes(value, end);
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
