/*
 * Checks which paths a picture is read from and how much of the file is taken. Each test makes its
 * files in a temporary folder and compares what is read with the bytes of a built bitmap.
 */
#include "platform/linux/picture_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/platform/picture/picture_builders.h"
#include "tests/support/temporary_folder.h"

namespace kalupa {
namespace {

// The temporary stream closes at the end of the statement, so the bytes are in the file before it
// is read.
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(PictureFile, OnlyARegularFileIsRead) {
    testing::TemporaryFolder folder;
    const std::string bmp = testing::Bmp();
    Write(folder.File("real.bmp"), bmp);
    std::filesystem::create_symlink(folder.File("real.bmp"), folder.File("link.bmp"));
    std::optional<PictureBytes> read = ReadPictureFile(folder.File("link.bmp"));
    ASSERT_TRUE(read.has_value()) << "a link to a picture is that picture";
    EXPECT_EQ(read->bytes, bmp);

    // Devices, a FIFO (which would wait for a writer), a folder: never read.
    std::filesystem::create_symlink("/dev/zero", folder.File("zero.bmp"));
    // Links to files are accepted, as link.bmp shows, so the refusal has to rest on what the link
    // leads to. Reading this device would never reach an end.
    std::filesystem::create_symlink("/dev/urandom", folder.File("urandom.gif"));
    ASSERT_EQ(::mkfifo(folder.File("fifo.jpg").c_str(), 0600), 0);
    std::filesystem::create_directory(folder.File("folder.bmp"));
    for (const char* name : {"zero.bmp", "urandom.gif", "fifo.jpg", "folder.bmp", "missing.bmp"})
        EXPECT_FALSE(ReadPictureFile(folder.File(name)).has_value()) << name;
}

TEST(PictureFile, AFileIsReadOnlyAsFarAsItsPictureNeeds) {
    // A gibibyte after the pixels, in a sparse file.
    testing::TemporaryFolder folder;
    const std::string bmp = testing::Bmp();
    Write(folder.File("tail.bmp"), bmp);
    // Reading to the end would return 1073741824 bytes, and the comparison with bmp would fail.
    std::filesystem::resize_file(folder.File("tail.bmp"), 1ULL << 30);
    std::optional<PictureBytes> read = ReadPictureFile(folder.File("tail.bmp"));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->bytes, bmp);
    EXPECT_EQ(read->header.width, 111);
}

}  // namespace
}  // namespace kalupa
