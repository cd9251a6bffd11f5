#include "platform/qt/pixel_blend.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace kalupa {
namespace {

// A run blends each pixel as Blend blends it alone, for every coverage of
// every pair of byte values of the colour and the pixel, at every place of a
// run (four pixels go together, the rest one by one).
TEST(PixelBlend, ARunBlendsEachPixelAsBlendDoes) {
    std::array<std::uint8_t, 256> coverage;
    for (int a = 0; a < 256; ++a) coverage[a] = static_cast<std::uint8_t>(a);
    std::vector<quint32> run(coverage.size() + 3);
    for (quint32 c = 0; c < 256; ++c) {
        // The channels differ, so that a channel's sum landing in another's shows.
        const quint32 color = 0xFF000000 | c << 16 | (255 - c) << 8 | (c * 7 & 0xFF);
        for (quint32 p = 0; p < 256; ++p) {
            const quint32 pixel = 0xFF000000 | (p * 13 & 0xFF) << 16 | p << 8 | (255 - p);
            // Runs that start at each of the four places of a group of four.
            const std::size_t offset = (c + p) % 4;
            std::fill(run.begin(), run.end(), pixel);
            BlendRun(run.data() + offset, coverage.data(), static_cast<int>(coverage.size()), color);
            for (std::size_t a = 0; a < coverage.size(); ++a) {
                quint32 expected = pixel;
                Blend(expected, color, coverage[a]);
                ASSERT_EQ(run[offset + a], expected) << std::hex << "colour " << color << " pixel " << pixel
                                                     << " coverage " << a;
            }
            for (std::size_t i = 0; i < offset; ++i) ASSERT_EQ(run[i], pixel) << "before the run";
            for (std::size_t i = offset + coverage.size(); i < run.size(); ++i) ASSERT_EQ(run[i], pixel) << "after it";
        }
    }
}

// Runs shorter than a group, and ones with a group left over, blend each
// pixel and none beside them.
TEST(PixelBlend, ShortRunsAndTheirEnds) {
    const std::array<std::uint8_t, 9> coverage{255, 0, 128, 1, 254, 77, 0, 200, 255};
    const quint32 color = 0xFF3366CC;
    const quint32 pixel = 0xFFF0E0D0;
    for (int count = 0; count <= static_cast<int>(coverage.size()); ++count) {
        std::array<quint32, 11> run;
        run.fill(pixel);
        BlendRun(run.data() + 1, coverage.data(), count, color);
        EXPECT_EQ(run[0], pixel) << count;
        for (int i = 0; i < count; ++i) {
            quint32 expected = pixel;
            Blend(expected, color, coverage[i]);
            EXPECT_EQ(run[1 + i], expected) << count << ' ' << i;
        }
        for (std::size_t i = 1 + count; i < run.size(); ++i) EXPECT_EQ(run[i], pixel) << count << ' ' << i;
    }
}

// A copied run of every length up to past the longest copied in groups
// holds the source's pixels, and nothing beside it changes.
TEST(PixelBlend, ARunCopiesEveryPixelAndNoneBesideIt) {
    std::array<quint32, 24> from;
    for (std::size_t i = 0; i < from.size(); ++i) from[i] = 0xFF000000 | static_cast<quint32>(i * 0x010203);
    const quint32 untouched = 0x12345678;
    for (int count = 0; count <= static_cast<int>(from.size()); ++count) {
        std::array<quint32, 26> to;
        to.fill(untouched);
        CopyRun(to.data() + 1, from.data(), count);
        EXPECT_EQ(to[0], untouched) << count;
        for (int i = 0; i < count; ++i) EXPECT_EQ(to[1 + i], from[i]) << count << ' ' << i;
        for (std::size_t i = 1 + count; i < to.size(); ++i) EXPECT_EQ(to[i], untouched) << count << ' ' << i;
    }
}

}  // namespace
}  // namespace kalupa
