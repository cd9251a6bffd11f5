#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_toolkit.h"

namespace kalupa {

// The file list of a window, over a system's listing of the files of a folder
// that match the patterns.
class MatchingFileList final : public FileList {
public:
    using Listing = std::function<std::vector<std::string>(const std::string& folder, std::string_view patterns)>;

    MatchingFileList(std::string patterns, Listing listing)
        : patterns_(std::move(patterns)), listing_(std::move(listing)) {}
    void SetPath(const std::string& folder) override;
    void Refresh() override { entries_ = listing_(folder_, patterns_); }
    int ListCount() const override { return static_cast<int>(entries_.size()); }
    std::string List(int index) const override;

private:
    std::string folder_;
    std::string patterns_;
    Listing listing_;
    std::vector<std::string> entries_;
};

}  // namespace kalupa
