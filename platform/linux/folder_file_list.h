#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/window_toolkit.h"

namespace kalupa {

// The ordinary files of folder whose names match any of the ";"-separated
// patterns ("*" and "?" wildcards), ignoring case, sorted by name ignoring
// case. Names with control characters are left out: they could not be
// written into the settings file safely.
std::vector<std::string> ListMatchingFiles(const std::string& folder, std::string_view patterns);

// The name, without its folder, of the ordinary file at path (symbolic links
// followed); "" when path names none.
std::string OrdinaryFileName(const std::string& path);

// Whether name matches the wildcard pattern, ignoring ASCII case.
bool MatchesPattern(std::string_view name, std::string_view pattern);

class FolderFileList final : public FileList {
public:
    explicit FolderFileList(std::string patterns) : patterns_(std::move(patterns)) {}
    void SetPath(const std::string& folder) override;
    void SetPattern(const std::string& patterns) override;
    void Refresh() override { entries_ = ListMatchingFiles(folder_, patterns_); }
    int ListCount() const override { return static_cast<int>(entries_.size()); }
    std::string List(int index) const override;

private:
    std::string folder_;
    std::string patterns_;
    std::vector<std::string> entries_;
};

}  // namespace kalupa
