#include "platform/picture/picture_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "tests/platform/picture/picture_builders.h"

namespace kalupa {
namespace {

// A file of fileBytes: content, then zeros up to its length, as a sparse file
// or a device would give them; it counts what was asked of it. It may give
// out early (a file that shrank) or fail at a byte.
class FakeFile {
public:
    FakeFile(std::string content, std::uint64_t fileBytes) : content_(std::move(content)), fileBytes_(fileBytes) {}

    ReadSome Reader() {
        return [this](char* data, std::size_t count) -> std::int64_t {
            if (failAt_ && at_ >= *failAt_) return -1;
            const std::uint64_t end = std::min(fileBytes_, givesOutAt_.value_or(fileBytes_));
            // Like a pipe or a slow disk, it gives at most 100,000 bytes a read.
            const std::uint64_t given = std::min<std::uint64_t>({count, end - std::min(at_, end), 100000});
            for (std::uint64_t i = 0; i < given; ++i)
                data[i] = at_ + i < content_.size() ? content_[static_cast<std::size_t>(at_ + i)] : '\0';
            at_ += given;
            return static_cast<std::int64_t>(given);
        };
    }
    std::uint64_t Read() const { return at_; }
    void GiveOutAt(std::uint64_t at) { givesOutAt_ = at; }
    void FailAt(std::uint64_t at) { failAt_ = at; }

private:
    std::string content_;
    std::uint64_t fileBytes_;
    std::uint64_t at_ = 0;
    std::optional<std::uint64_t> givesOutAt_;
    std::optional<std::uint64_t> failAt_;
};

TEST(PictureReading, AFileIsReadOnlyAsFarAsItsPictureNeeds) {
    // A skin followed by a gibibyte: of a BMP just its pixels' end, of the
    // others no more than their beginning and what a picture of their size
    // can take.
    const std::string bmp = testing::Bmp();
    struct Row {
        const char* what;
        std::string content;
        std::uint64_t most;
    };
    const Row rows[] = {
        {"BMP", bmp, std::max<std::uint64_t>(bmp.size(), kPictureHeadBytes)},
        {"GIF", testing::Gif(), kPictureHeadBytes},
        {"JPEG", testing::Jpeg(), 8 * 1024 * 1024},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeFile file(row.content, 1ULL << 30);
        std::optional<PictureBytes> picture = ReadPictureBytes(1ULL << 30, file.Reader());
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(picture->header.width, 111);
        EXPECT_EQ(picture->header.height, 55);
        EXPECT_LE(file.Read(), row.most);
        EXPECT_EQ(picture->bytes.size(), picture->header.neededBytes);
        EXPECT_EQ(picture->bytes.substr(0, row.content.size()), row.content);
    }
    EXPECT_EQ(ReadPictureBytes(bmp.size() + 5000, FakeFile(bmp, bmp.size() + 5000).Reader())->bytes, bmp)
        << "a BMP is handed on without what follows its pixels";
}

TEST(PictureReading, AWholeShortFileIsReadAndHandedOn) {
    const std::string gif = testing::Gif();
    FakeFile file(gif, gif.size());
    std::optional<PictureBytes> picture = ReadPictureBytes(gif.size(), file.Reader());
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->bytes, gif);
}

TEST(PictureReading, WhatIsNoPictureIsReadNoFurtherThanItsBeginning) {
    // A device under a picture's name would give zeros for ever.
    FakeFile zeros("", 1ULL << 40);
    EXPECT_FALSE(ReadPictureBytes(1ULL << 40, zeros.Reader()).has_value());
    EXPECT_EQ(zeros.Read(), kPictureHeadBytes);

    const std::string broken = testing::Bmp({.depth = 32, .pixelsAt = 0xFFFFFFF0, .pixelBytes = 0});
    FakeFile header(broken, broken.size());
    EXPECT_FALSE(ReadPictureBytes(broken.size(), header.Reader()).has_value());
}

TEST(PictureReading, AFileThatGivesLessThanItsLengthIsNoPicture) {
    const std::string jpeg = testing::Jpeg();
    struct Row {
        const char* what;
        std::uint64_t givesOutAt;
        bool fails;
    };
    const Row rows[] = {
        {"shrunk in its beginning", 30, false},
        {"shrunk after its beginning", kPictureHeadBytes + 100, false},
        {"an error in its beginning", 10, true},
        {"an error after its beginning", kPictureHeadBytes + 10, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeFile file(jpeg, 4 * kPictureHeadBytes);
        if (row.fails) file.FailAt(row.givesOutAt);
        else file.GiveOutAt(row.givesOutAt);
        EXPECT_FALSE(ReadPictureBytes(4 * kPictureHeadBytes, file.Reader()).has_value());
    }
}

}  // namespace
}  // namespace kalupa
