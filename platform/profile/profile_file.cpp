/*
 * Reads and changes single values in INI-style profile files while leaving the rest of the text as
 * it was. ReadLines records where each line and value lies, FindKey picks the lines that matter,
 * and ParseProfileValue or UpdateProfileText cuts or splices the original text at those offsets.
 * The two ProfileFiles methods wrap this: they tell the encoding from the bytes, then bring the
 * names to the form the text is searched in. That form is the locale's bytes for a file without a
 * mark and UTF-8 for the others.
 */
#include "platform/profile/profile_file.h"

#include <vector>

#include "platform/profile/locale_text.h"
#include "platform/profile/profile_encoding.h"
#include "platform/profile/small_file.h"

namespace kalupa {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char character) { return character == ' ' || character == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

char LowerAscii(char character) {
    return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
}

// Only ASCII letters are matched regardless of case; other bytes have to be equal.
bool SameName(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return false;
    for (std::size_t index = 0; index < left.size(); ++index)
        if (LowerAscii(left[index]) != LowerAscii(right[index])) return false;
    return true;
}

// Other stands for blank lines, comments, a '[' without its ']' and lines without '='. The search
// passes over them, and they stay in the file.
enum class LineKind { Other, Section, Key };

// One line of a profile file, as offsets into the file's text.
struct ProfileLine {
    LineKind kind = LineKind::Other;
    // Points into the text the line was read from, so that text has to outlive the line.
    std::string_view name;
    // The value as written, quotes and all, without the blanks around it.
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
    // After the line's terminator, or the end of the text on a last line without one.
    std::size_t end = 0;
    bool terminated = false;
};

// Offsets count from the start of text, not of the line. For "a = 1\r\n" at begin 0 the value
// spans 4 to 5 and end is 7.
ProfileLine ReadLine(std::string_view text, std::size_t begin) {
    ProfileLine line;
    std::size_t newline = text.find('\n', begin);
    line.terminated = newline != std::string_view::npos;
    line.end = line.terminated ? newline + 1 : text.size();
    std::size_t contentEnd = line.terminated ? newline : text.size();
    // The comparison with begin keeps an empty line from looking at a byte of the line before it.
    if (contentEnd > begin && text[contentEnd - 1] == '\r') --contentEnd;
    std::string_view content = text.substr(begin, contentEnd - begin);
    std::string_view trimmed = TrimBlanks(content);
    if (trimmed.empty() || trimmed.front() == ';') return line;
    if (trimmed.front() == '[') {
        std::size_t close = trimmed.find(']');
        if (close != std::string_view::npos) {
            line.kind = LineKind::Section;
            line.name = TrimBlanks(trimmed.substr(1, close - 1));
        }
        // A line that starts with '[' is never a key, even when it lacks the ']' and holds an '='.
        return line;
    }
    // The first '=' divides the line, so "a=b=c" is key a with the value b=c.
    std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) return line;
    line.kind = LineKind::Key;
    line.name = TrimBlanks(content.substr(0, equals));
    // When nothing but blanks follows the '=', both offsets meet at the end of the content. That
    // empty range still marks where a new value goes.
    std::size_t valueBegin = begin + equals + 1;
    std::size_t valueEnd = contentEnd;
    while (valueBegin < valueEnd && IsBlank(text[valueBegin])) ++valueBegin;
    while (valueEnd > valueBegin && IsBlank(text[valueEnd - 1])) --valueEnd;
    line.valueBegin = valueBegin;
    line.valueEnd = valueEnd;
    return line;
}

std::vector<ProfileLine> ReadLines(std::string_view text) {
    std::vector<ProfileLine> lines;
    // Left in place, the mark would count as part of the first line, and a section header there
    // would not be recognised.
    std::size_t begin = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    while (begin < text.size()) {
        lines.push_back(ReadLine(text, begin));
        // A line covers at least its LF or the remaining text, so begin moves forward each time
        // and the loop ends.
        begin = lines.back().end;
    }
    return lines;
}

// Takes off one matching pair of quotes. A lone quote character is too short to be a pair and
// stays.
std::string_view Unquoted(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Where section and key are in a file: indexes into its lines.
struct KeyPlace {
    std::optional<std::size_t> section;
    std::optional<std::size_t> key;
    // The last key line of the section, or the section line when it has no key.
    std::size_t lastOfSection = 0;
};

// The first section of that name and the first matching key in it win.
KeyPlace FindKey(const std::vector<ProfileLine>& lines, std::string_view section, std::string_view key) {
    KeyPlace place;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const ProfileLine& line = lines[index];
        if (!place.section) {
            if (line.kind == LineKind::Section && SameName(line.name, section)) {
                place.section = index;
                place.lastOfSection = index;
            }
            continue;
        }
        // The next section line ends the search even if it repeats the name, so keys under a
        // second section of the same name are not found.
        if (line.kind == LineKind::Section) break;
        if (line.kind != LineKind::Key) continue;
        // Comments and blank lines do not move this, so a new key lands right after the last key
        // and before any such lines that trail the section.
        place.lastOfSection = index;
        if (SameName(line.name, key)) {
            place.key = index;
            break;
        }
    }
    return place;
}

// The first LF decides for the whole text; a text without one gets "\n".
std::string_view LineEndingOf(std::string_view text) {
    std::size_t newline = text.find('\n');
    return newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r' ? "\r\n" : "\n";
}

// What closes a last line that has no LF before a line is added after it. A CR
// there already reads as the line's end, as in a file cut short inside a CRLF,
// so the line gets only the LF: a whole CRLF would leave that CR to be read as
// part of the line's value.
std::string_view EndingToClose(std::string_view text, std::string_view lineEnding) {
    return text.ends_with('\r') ? "\n" : lineEnding;
}

// The length 3 is spelled out because a view made from the bare literal would stop before the NUL.
bool HasLineBreakOrNul(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos; }

}  // namespace

std::optional<std::string> ParseProfileValue(std::string_view fileText, std::string_view section,
                                             std::string_view key) {
    std::vector<ProfileLine> lines = ReadLines(fileText);
    // Names in the file were trimmed when read, so the arguments have to be trimmed too or they
    // could not match.
    KeyPlace place = FindKey(lines, TrimBlanks(section), TrimBlanks(key));
    if (!place.key) return std::nullopt;
    const ProfileLine& line = lines[*place.key];
    return std::string(Unquoted(fileText.substr(line.valueBegin, line.valueEnd - line.valueBegin)));
}

// Handles three cases in turn: the key exists and its value is replaced, only the section exists
// and a key line is added to it, or both are appended at the end.
std::string UpdateProfileText(std::string_view fileText, std::string_view section, std::string_view key,
                              std::string_view value) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    std::vector<ProfileLine> lines = ReadLines(fileText);
    KeyPlace place = FindKey(lines, section, key);
    std::string_view lineEnding = LineEndingOf(fileText);
    std::string updated;
    updated.reserve(fileText.size() + section.size() + key.size() + value.size() + 8);
    if (place.key) {
        const ProfileLine& line = lines[*place.key];
        // Only the value's own range is exchanged: setting 25 in "a = 1\r\n" gives "a = 25\r\n".
        // Quotes around the old value belong to that range and go with it.
        updated.append(fileText.substr(0, line.valueBegin));
        updated.append(value);
        updated.append(fileText.substr(line.valueEnd));
        return updated;
    }
    std::string newKey = std::string(key) + "=" + std::string(value) + std::string(lineEnding);
    if (place.section) {
        const ProfileLine& last = lines[place.lastOfSection];
        updated.append(fileText.substr(0, last.end));
        // Without this the new key would run on from the text of a last line that has no LF.
        if (!last.terminated) updated.append(EndingToClose(updated, lineEnding));
        updated.append(newKey);
        updated.append(fileText.substr(last.end));
        return updated;
    }
    updated.append(fileText);
    // An empty file, or one holding only the mark, has no lines and takes the section header
    // directly.
    if (!lines.empty() && !lines.back().terminated) updated.append(EndingToClose(fileText, lineEnding));
    updated.append("[").append(section).append("]").append(lineEnding);
    updated.append(newKey);
    return updated;
}

// Turns down names and values that would read back as something else: a line break would start
// another line, and a key "a=b" would come back as key a.
bool ProfileWriteAllowed(std::string_view section, std::string_view key, std::string_view value) {
    if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value)) return false;
    if (section.find(']') != section.npos || key.find('=') != key.npos) return false;
    // ReadLine skips leading blanks before it looks for ';' and '[', so " ;x" would be read as a
    // comment as well.
    std::string_view trimmedKey = TrimBlanks(key);
    return !trimmedKey.starts_with(';') && !trimmedKey.starts_with('[');
}

std::string ProfileFiles::GetPrivateProfileStringA(std::string_view section, std::string_view key,
                                                   std::string_view defaultValue, std::uint32_t size,
                                                   const std::string& path) {
    // The size counts a terminating NUL, so 10 leaves 9 bytes of text. Zero is handled apart
    // because 0 - 1 would wrap around to a huge limit.
    std::size_t maxBytes = size > 0 ? size - 1 : 0;
    std::optional<std::string> bytes = ReadSmallFile(path, kMaxProfileFileBytes);
    if (bytes) {
        ProfileEncoding encoding = EncodingOf(*bytes);
        if (encoding == ProfileEncoding::Locale) {
            std::string codeset = LocaleCodeset();
            // A name with no form in the locale's character set cannot be searched for in this
            // file, and the default is returned.
            std::optional<std::string> localeSection = Utf8ToLocaleBytes(section, codeset);
            std::optional<std::string> localeKey = Utf8ToLocaleBytes(key, codeset);
            if (localeSection && localeKey) {
                std::optional<std::string> value = ParseProfileValue(*bytes, *localeSection, *localeKey);
                if (value) return LocaleBytesToUtf8(*value, maxBytes, codeset);
            }
        } else {
            // The text of a Unicode file is the program's own: it is only cut.
            ProfileText file = DecodeProfileText(*bytes, encoding);
            std::optional<std::string> value = ParseProfileValue(file.text, section, key);
            if (value) return std::string(CutUtf8(*value, maxBytes));
        }
    }
    // Reached when there are no bytes, a name cannot be converted or the key is absent. A key with
    // an empty value has already returned an empty string.
    return std::string(CutUtf8(defaultValue, maxBytes));
}

std::int32_t ProfileFiles::WritePrivateProfileStringA(std::string_view section, std::string_view key,
                                                      std::string_view value, const std::string& path) {
    if (!ProfileWriteAllowed(section, key, value)) return 0;
    const bool written =
        RewriteSmallFile(path, kMaxProfileFileBytes, [&](std::string_view bytes) -> std::optional<std::string> {
            ProfileEncoding encoding = EncodingOf(bytes);
            if (encoding == ProfileEncoding::Locale) {
                std::string codeset = LocaleCodeset();
                std::optional<std::string> localeSection = Utf8ToLocaleBytes(section, codeset);
                std::optional<std::string> localeKey = Utf8ToLocaleBytes(key, codeset);
                std::optional<std::string> localeValue = Utf8ToLocaleBytes(value, codeset);
                // A single part that cannot be converted abandons the change, so no altered name
                // or value is put in the text.
                if (!localeSection || !localeKey || !localeValue) return std::nullopt;
                return UpdateProfileText(bytes, *localeSection, *localeKey, *localeValue);
            }
            // A Unicode file stays in its encoding, every character of it
            // kept: one that could not be read as it was is not written back.
            ProfileText file = DecodeProfileText(bytes, encoding);
            if (!file.exact) return std::nullopt;
            // In a UTF-8 file the mark is still part of file.text and is copied along with it; for
            // UTF-16, decoding dropped it and EncodeProfileText puts it back.
            return EncodeProfileText(UpdateProfileText(file.text, section, key, value), encoding);
        });
    return written ? 1 : 0;
}

}  // namespace kalupa
