// The profile reader and writer on arbitrary files and names.
//
// An input is the text of a profile file followed by the names of a write,
// each part after a 0x1F byte:
//   file text 0x1F section 0x1F key 0x1F value [0x1F section 0x1F key]...
// Missing parts are empty. The trailing pairs, and the keys the file itself
// holds, are the other values that a write must leave alone.
//
// The write is done twice: on the text with UpdateProfileText, and on a file
// in a private folder with WritePrivateProfileStringA. Both must give the same bytes,
// the key must read back as the documented reading of the value written, and
// every other key must read as it did. The process keeps the C locale, whose
// bytes are the program's own, so the file-level functions convert nothing.
//
// A file text that starts with a UTF-16 byte-order mark is a Unicode file: the
// write must give the file's decoded text after UpdateProfileText, in UTF-16
// again, or fail and leave the file alone when that cannot be written back
// exactly; an exact decoding must encode back to the file's bytes.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/profile_encoding.h"
#include "platform/profile/profile_file.h"

namespace {

// GetPrivateProfileStringA's size in the program: values of up to 254 bytes.
constexpr std::uint32_t kValueSize = 255;
constexpr std::size_t kOtherPairLimit = 12;

std::string folderPath;
std::string filePath;

// The folder holds the file and, after a write cut short, the writer's
// temporary file beside it.
void RemoveFolder() {
    if (DIR* folder = ::opendir(folderPath.c_str())) {
        while (dirent* entry = ::readdir(folder))
            if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..")
                ::unlinkat(::dirfd(folder), entry->d_name, 0);
        ::closedir(folder);
    }
    ::rmdir(folderPath.c_str());
}

// libFuzzer ends a run that finds something with _Exit, past every exit
// handler, and -minimize_crash does so once for each input it tries. A helper
// process therefore removes the folder: it waits on a pipe whose other end
// only the fuzzer holds, and the pipe closes however the fuzzer ends.
void RemoveFolderWhenGone() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        std::atexit(RemoveFolder);
        return;
    }
    pid_t helper = ::fork();
    if (helper < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        std::atexit(RemoveFolder);
        return;
    }
    if (helper > 0) {
        ::close(ends[0]);
        return;
    }
    // An interrupt at the terminal reaches the whole group; the fuzzer's end
    // of the pipe is what stops the helper.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGTERM, SIG_IGN);
    ::close(ends[1]);
    char byte = 0;
    ssize_t count = 0;
    do count = ::read(ends[0], &byte, 1);
    while (count < 0 && errno == EINTR);
    RemoveFolder();
    ::_exit(0);
}

struct Pair {
    std::string section;
    std::string key;
};

struct Input {
    std::string fileText;
    std::string section;
    std::string key;
    std::string value;
    std::vector<Pair> others;
};

std::string Printable(std::string_view bytes) {
    std::string text;
    for (unsigned char byte : bytes) {
        if (byte >= 0x20 && byte < 0x7F && byte != '\\' && byte != '"') {
            text += static_cast<char>(byte);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    return text;
}

std::string PrintableValue(const std::optional<std::string>& value) {
    return value ? "\"" + Printable(*value) + "\"" : "(missing)";
}

[[noreturn]] void Fail(const char* what, const Input& input, const std::string& detail) {
    std::fprintf(stderr, "%s\n  file text: \"%s\"\n  section: \"%s\"\n  key: \"%s\"\n  value: \"%s\"\n  %s\n", what,
                 Printable(input.fileText).c_str(), Printable(input.section).c_str(), Printable(input.key).c_str(),
                 Printable(input.value).c_str(), detail.c_str());
    std::abort();
}

std::vector<std::string_view> SplitFields(std::string_view data) {
    std::vector<std::string_view> fields;
    while (true) {
        std::size_t separator = data.find('\x1F');
        fields.push_back(data.substr(0, separator));
        if (separator == std::string_view::npos) return fields;
        data.remove_prefix(separator + 1);
    }
}

// The reader's rules for names, stated here in words of their own rather than
// copied from the reader, so that a fault in its helpers shows: the blanks
// around a name are spaces and tabs, and two names are the same when they
// differ at most in the case of ASCII letters (bytes past ASCII are compared
// as they are, in any character set).
constexpr std::string_view kBlanks = " \t";

std::string_view TrimBlanks(std::string_view text) {
    std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool SameLetterIgnoringCase(char left, char right) {
    if (left == right) return true;
    // An ASCII letter and its other case differ in the bit 0x20 only.
    unsigned char folded = static_cast<unsigned char>(left) | 0x20;
    return folded == (static_cast<unsigned char>(right) | 0x20) && folded >= 'a' && folded <= 'z';
}

bool SameName(std::string_view left, std::string_view right) {
    left = TrimBlanks(left);
    right = TrimBlanks(right);
    return std::equal(left.begin(), left.end(), right.begin(), right.end(), SameLetterIgnoringCase);
}

// The name with the case of every ASCII letter turned round.
std::string OtherCase(std::string_view text) {
    std::string turned(text);
    for (char& character : turned) {
        unsigned char folded = static_cast<unsigned char>(character) | 0x20;
        if (folded >= 'a' && folded <= 'z') character = static_cast<char>(character ^ 0x20);
    }
    return turned;
}

// The value as a reader sees it: blanks around it dropped, then one pair of
// matching quotes.
std::string ReadingOf(std::string_view value) {
    value = TrimBlanks(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// The names a file seems to hold, found loosely: whatever the reader makes of
// them, a write elsewhere must not change it.
void AddPairsOfFile(std::string_view text, std::vector<Pair>& pairs) {
    std::string section;
    while (!text.empty() && pairs.size() < kOtherPairLimit) {
        std::size_t newline = text.find('\n');
        std::string_view line = TrimBlanks(text.substr(0, newline));
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (line.starts_with('[') && line.find(']') != std::string_view::npos)
            section = line.substr(1, line.find(']') - 1);
        else if (line.find('=') != std::string_view::npos)
            pairs.push_back({section, std::string(line.substr(0, line.find('=')))});
    }
}

Input ReadInput(std::string_view data) {
    std::vector<std::string_view> fields = SplitFields(data);
    fields.resize(std::max<std::size_t>(fields.size(), 4));
    Input input{std::string(fields[0]), std::string(fields[1]), std::string(fields[2]), std::string(fields[3]), {}};
    for (std::size_t index = 4; index + 1 < fields.size() && input.others.size() < kOtherPairLimit; index += 2)
        input.others.push_back({std::string(fields[index]), std::string(fields[index + 1])});
    AddPairsOfFile(input.fileText, input.others);
    return input;
}

bool IsTarget(const Input& input, const Pair& pair) {
    return SameName(pair.section, input.section) && SameName(pair.key, input.key);
}

std::size_t LineBreaks(std::string_view text) {
    std::size_t count = 0;
    for (char character : text) count += character == '\n';
    return count;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view text) {
    std::size_t index = 0;
    while (index < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[index]);
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (index + length > text.size()) return false;
        for (std::size_t next = 1; next < length; ++next) {
            unsigned char byte = static_cast<unsigned char>(text[index + next]);
            if (byte < (next == 1 ? low : 0x80) || byte > (next == 1 ? high : 0xBF)) return false;
        }
        index += length;
    }
    return true;
}

std::optional<std::string> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file.flush());
}

// What GetPrivateProfileStringA gives for a value the text holds (or not), with the
// default the fuzzer passes: the bytes, cut to size - 1 where that does not
// split a character.
constexpr std::string_view kDefault = "\x01missing";

void CheckFileRead(const Input& input, const Pair& pair, const std::optional<std::string>& parsed, const char* when) {
    std::string read = kalupa::ProfileFiles().GetPrivateProfileStringA(pair.section, pair.key, kDefault, kValueSize, filePath);
    std::string_view whole = parsed ? std::string_view(*parsed) : kDefault;
    std::string detail = std::string(when) + ", section \"" + Printable(pair.section) + "\" key \"" +
                         Printable(pair.key) + "\": file gives \"" + Printable(read) + "\", text gives " +
                         PrintableValue(parsed);
    if (whole.size() <= kValueSize - 1) {
        if (read != whole) Fail("GetPrivateProfileStringA differs from ParseProfileValue", input, detail);
        return;
    }
    if (!whole.starts_with(read) || read.size() > kValueSize - 1 || read.size() + 3 < kValueSize - 1)
        Fail("a long value is not cut to its first 254 bytes", input, detail);
    if (IsUtf8(whole) && !IsUtf8(read)) Fail("cutting a value split a character", input, detail);
}

void CheckSmallSize(const Input& input, const std::optional<std::string>& parsed) {
    std::uint32_t size = static_cast<std::uint32_t>(input.value.size() % 8);
    std::string read = kalupa::ProfileFiles().GetPrivateProfileStringA(input.section, input.key, kDefault, size, filePath);
    std::string_view whole = parsed ? std::string_view(*parsed) : kDefault;
    std::size_t maxBytes = size > 0 ? size - 1 : 0;
    std::string detail =
        "size " + std::to_string(size) + " gives \"" + Printable(read) + "\" of " + PrintableValue(parsed);
    if (!whole.starts_with(read) || read.size() > maxBytes) Fail("a value read is not cut to size", input, detail);
    if (whole.size() <= maxBytes && read != whole) Fail("a value that fits was cut", input, detail);
    if (IsUtf8(whole) && (!IsUtf8(read) || (whole.size() > maxBytes && read.size() + 3 < maxBytes)))
        Fail("a value read was not cut at the last whole character", input, detail);
}

void CheckTextWrite(const Input& input, const std::vector<std::optional<std::string>>& before,
                    const std::optional<std::string>& targetBefore, const std::string& after) {
    std::optional<std::string> written = kalupa::ParseProfileValue(after, input.section, input.key);
    std::string expected = ReadingOf(input.value);
    if (written != expected)
        Fail("the value written does not read back", input,
             "reads " + PrintableValue(written) + ", after: \"" + Printable(after) + "\"");
    std::optional<std::string> otherCase =
        kalupa::ParseProfileValue(after, OtherCase(input.section), OtherCase(input.key));
    if (otherCase != written)
        Fail("names written match in one case only", input, "after: \"" + Printable(after) + "\"");

    for (std::size_t index = 0; index < input.others.size(); ++index) {
        const Pair& pair = input.others[index];
        if (IsTarget(input, pair)) continue;
        std::optional<std::string> now = kalupa::ParseProfileValue(after, pair.section, pair.key);
        if (now != before[index])
            Fail("a write changed another key", input,
                 "section \"" + Printable(pair.section) + "\" key \"" + Printable(pair.key) +
                     "\": " + PrintableValue(before[index]) + " became " + PrintableValue(now) + ", after: \"" +
                     Printable(after) + "\"");
    }

    // A key written in place adds no line; a new one adds its own, and perhaps
    // its section's and an ending for a last line that had none.
    std::size_t added = LineBreaks(after) - LineBreaks(input.fileText);
    if (LineBreaks(after) < LineBreaks(input.fileText) || (targetBefore && added != 0) || added > 3)
        Fail("a write added the wrong lines", input, "after: \"" + Printable(after) + "\"");

    // Every other byte is kept: the file's text is what the write left of it
    // before and after one changed stretch, which lies within one line when a
    // value is replaced and adds to the file when a key is new.
    std::string_view oldText = input.fileText;
    std::string_view newText = after;
    std::size_t same = 0;
    while (same < oldText.size() && same < newText.size() && oldText[same] == newText[same]) ++same;
    std::size_t sameEnd = 0;
    while (sameEnd < oldText.size() - same && sameEnd < newText.size() - same &&
           oldText[oldText.size() - 1 - sameEnd] == newText[newText.size() - 1 - sameEnd])
        ++sameEnd;
    std::string_view removed = oldText.substr(same, oldText.size() - same - sameEnd);
    std::string_view inserted = newText.substr(same, newText.size() - same - sameEnd);
    bool kept = targetBefore
                    ? removed.find('\n') == std::string_view::npos && inserted.find('\n') == std::string_view::npos
                    : removed.empty();
    if (!kept)
        Fail("a write changed more than it needed", input,
             "removed \"" + Printable(removed) + "\", inserted \"" + Printable(inserted) + "\"");

    if (expected == input.value && kalupa::UpdateProfileText(after, input.section, input.key, input.value) != after)
        Fail("writing the same value again changed the file", input, "after: \"" + Printable(after) + "\"");
}

// The write on a UTF-16 file: the text layer was checked on the decoded text.
void CheckUnicodeFileWrite(const Input& input, kalupa::ProfileEncoding encoding) {
    kalupa::ProfileText decoded = kalupa::DecodeProfileText(input.fileText, encoding);
    if (decoded.exact && kalupa::EncodeProfileText(decoded.text, encoding) != input.fileText)
        Fail("a UTF-16 file does not encode back to its bytes", input, "text: \"" + Printable(decoded.text) + "\"");
    std::optional<std::string> expected;
    if (decoded.exact && kalupa::ProfileWriteAllowed(input.section, input.key, input.value))
        expected = kalupa::EncodeProfileText(
            kalupa::UpdateProfileText(decoded.text, input.section, input.key, input.value), encoding);

    if (!WriteBytes(filePath, input.fileText)) Fail("cannot write the file to fuzz", input, filePath);
    std::int32_t result = kalupa::ProfileFiles().WritePrivateProfileStringA(input.section, input.key, input.value, filePath);
    std::optional<std::string> bytes = ReadBytes(filePath);
    if ((result != 0) != expected.has_value() || bytes != (expected ? *expected : input.fileText))
        Fail("a write to a UTF-16 file gave other bytes than its text's update", input,
             "result " + std::to_string(result) + ", file: " + PrintableValue(bytes) + ", expected: " +
                 PrintableValue(expected));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/kalupa-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("fuzz_profile: cannot create a private folder");
        std::exit(1);
    }
    folderPath = pattern;
    filePath = folderPath + "/fuzz.ini";
    RemoveFolderWhenGone();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input = ReadInput(std::string_view(reinterpret_cast<const char*>(data), size));
    // The parser sees the same texts in other inputs; what is a UTF-16 file's
    // own is its decoding and encoding around them.
    kalupa::ProfileEncoding encoding = kalupa::EncodingOf(input.fileText);
    if (encoding == kalupa::ProfileEncoding::Utf16LittleEndian || encoding == kalupa::ProfileEncoding::Utf16BigEndian) {
        CheckUnicodeFileWrite(input, encoding);
        return 0;
    }

    std::vector<std::optional<std::string>> before;
    for (const Pair& pair : input.others)
        before.push_back(kalupa::ParseProfileValue(input.fileText, pair.section, pair.key));
    std::optional<std::string> targetBefore = kalupa::ParseProfileValue(input.fileText, input.section, input.key);

    bool allowed = kalupa::ProfileWriteAllowed(input.section, input.key, input.value);
    std::string after;
    if (allowed) {
        after = kalupa::UpdateProfileText(input.fileText, input.section, input.key, input.value);
        CheckTextWrite(input, before, targetBefore, after);
    }

    if (!WriteBytes(filePath, input.fileText)) Fail("cannot write the file to fuzz", input, filePath);
    CheckFileRead(input, {input.section, input.key}, targetBefore, "before the write");
    CheckSmallSize(input, targetBefore);
    for (std::size_t index = 0; index < input.others.size(); ++index)
        CheckFileRead(input, input.others[index], before[index], "before the write");

    std::int32_t result = kalupa::ProfileFiles().WritePrivateProfileStringA(input.section, input.key, input.value, filePath);
    std::optional<std::string> bytes = ReadBytes(filePath);
    if (!allowed) {
        if (result != 0 || bytes != input.fileText)
            Fail("a write that is not allowed changed the file", input, "file: " + PrintableValue(bytes));
        return 0;
    }
    if (result == 0) Fail("an allowed write failed", input, filePath);
    if (bytes != after)
        Fail("WritePrivateProfileStringA wrote other bytes than UpdateProfileText", input,
             "file: " + PrintableValue(bytes) + ", text: \"" + Printable(after) + "\"");
    CheckFileRead(input, {input.section, input.key}, ReadingOf(input.value), "after the write");
    for (std::size_t index = 0; index < input.others.size(); ++index)
        if (!IsTarget(input, input.others[index]))
            CheckFileRead(input, input.others[index], before[index], "after the write");
    return 0;
}
