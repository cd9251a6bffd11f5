/*
 * Loads a picture in two steps into one buffer, so the header check on the first bytes bounds what
 * the second step allocates and reads.
 */
#include "platform/picture/picture_reading.h"

#include <algorithm>
#include <utility>

namespace kalupa {
namespace {

bool ReadMore(std::string& bytes, std::uint64_t count, const ReadSome& readSome) {
    std::size_t at = bytes.size();
    bytes.resize(at + static_cast<std::size_t>(count));
    // A call may give fewer bytes than asked, so it repeats until the added space is full.
    while (at < bytes.size()) {
        std::int64_t read = readSome(bytes.data() + at, bytes.size() - at);
        if (read <= 0) return false;
        at += static_cast<std::size_t>(read);
    }
    return true;
}

}  // namespace

std::optional<PictureBytes> ReadPictureBytes(std::uint64_t fileBytes, const ReadSome& readSome) {
    std::string bytes;
    if (!ReadMore(bytes, std::min<std::uint64_t>(fileBytes, kPictureHeadBytes), readSome)) return std::nullopt;
    std::optional<PictureHeader> header = CheckPictureHeader(bytes, fileBytes);
    if (!header) return std::nullopt;
    const std::uint64_t wanted = std::min(header->neededBytes, fileBytes);
    if (wanted > bytes.size() && !ReadMore(bytes, wanted - bytes.size(), readSome)) return std::nullopt;
    // Cuts a beginning longer than wanted: with 5000 needed of a 300000-byte file, 262144 bytes
    // were read and 5000 stay.
    bytes.resize(static_cast<std::size_t>(wanted));
    return PictureBytes{*header, std::move(bytes)};
}

}  // namespace kalupa
