#include "platform/linux/folder_file_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace kalupa {
namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool HasControlCharacter(std::string_view name) {
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

bool LessIgnoringCase(const std::string& a, const std::string& b) {
    auto lowerLess = [](char x, char y) {
        return static_cast<unsigned char>(LowerAscii(x)) < static_cast<unsigned char>(LowerAscii(y));
    };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), lowerLess)) return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), lowerLess)) return false;
    return a < b;  // names that differ only in case keep a fixed order
}

}  // namespace

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    // Iterative wildcard match with one backtracking point for the last "*".
    std::size_t n = 0, p = 0, starPattern = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (starPattern != std::string_view::npos) {
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string OrdinaryFileName(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "";
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> ListMatchingFiles(const std::string& folder, std::string_view patterns) {
    std::vector<std::string_view> patternList;
    for (std::size_t start = 0; start <= patterns.size();) {
        std::size_t end = std::min(patterns.find(';', start), patterns.size());
        if (end > start) patternList.push_back(patterns.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder.empty() ? "." : folder, error);
    if (error) return names;
    // Incrementing with an error code: a folder that changes or fails while it
    // is read ends the listing instead of throwing.
    for (auto end = std::filesystem::directory_iterator(); entries != end; entries.increment(error)) {
        if (error) break;
        const auto& entry = *entries;
        std::error_code typeError;
        if (!entry.is_regular_file(typeError)) continue;
        std::string name = entry.path().filename().string();
        if (HasControlCharacter(name)) continue;
        bool matches = std::any_of(patternList.begin(), patternList.end(),
                                   [&](std::string_view pattern) { return MatchesPattern(name, pattern); });
        if (matches) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    return names;
}

void FolderFileList::SetPath(const std::string& folder) {
    folder_ = folder;
    Refresh();
}

void FolderFileList::SetPattern(const std::string& patterns) {
    patterns_ = patterns;
    Refresh();
}

std::string FolderFileList::List(int index) const {
    return index >= 0 && index < ListCount() ? entries_[index] : std::string();
}

}  // namespace kalupa
