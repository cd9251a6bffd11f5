/*
 * Serves names from a snapshot that changes only when the listing runs again, as SetPath makes it
 * do.
 */
#include "platform/file_list/matching_file_list.h"

namespace kalupa {

void MatchingFileList::SetPath(const std::string& folder) {
    folder_ = folder;
    Refresh();
}

std::string MatchingFileList::List(int index) const {
    return index >= 0 && index < ListCount() ? entries_[index] : std::string();
}

}  // namespace kalupa
