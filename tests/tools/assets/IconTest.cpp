#include "tools/assets/lib/Icon.h"

#include <gtest/gtest.h>

namespace assets {
namespace {

const Rgba BACK{32, 41, 83, 255};
const Rgba RED{255, 0, 0, 255};
const Rgba BLUE{0, 0, 255, 255};

// A 2 x 3 picture (red column, blue column) inside a transparent 6 x 7 frame at (3, 1).
Image framedArt() {
    Image art(6, 7);
    for (int y = 1; y <= 3; ++y) {
        art.At(3, y) = RED;
        art.At(4, y) = BLUE;
    }
    return art;
}

TEST(Icon, TrimKeepsOnlyTheOpaquePart) {
    Image trimmed = TrimTransparent(framedArt());
    ASSERT_EQ(trimmed.Width(), 2);
    ASSERT_EQ(trimmed.Height(), 3);
    EXPECT_EQ(trimmed.At(0, 2), RED);
    EXPECT_EQ(trimmed.At(1, 0), BLUE);
    EXPECT_TRUE(TrimTransparent(Image(4, 4)).Empty());
}

// The art is blown up by the largest whole factor that fits inside the margins, centred, every
// art pixel a solid block, and the rest is background.
TEST(Icon, LargestWholeFactorCentredOnTheBackground) {
    struct Case {
        int size, margin, factor;
    };
    for (const Case& c : {Case{16, 0, 5}, Case{16, 2, 4}, Case{12, 1, 3}, Case{3, 0, 1}}) {
        Image icon = MakeIcon(framedArt(), c.size, c.margin, BACK);
        ASSERT_EQ(icon.Width(), c.size);
        ASSERT_EQ(icon.Height(), c.size);
        int w = 2 * c.factor, h = 3 * c.factor;
        int left = (c.size - w) / 2, top = (c.size - h) / 2;
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x) {
                bool inside = x >= left && x < left + w && y >= top && y < top + h;
                Rgba want = !inside ? BACK : (x - left) < c.factor ? RED : BLUE;
                ASSERT_EQ(icon.At(x, y), want) << "size " << c.size << " at " << x << "," << y;
            }
    }
}

TEST(Icon, NothingWhenTheArtIsEmptyOrTooLarge) {
    EXPECT_TRUE(MakeIcon(Image(5, 5), 16, 0, BACK).Empty());
    EXPECT_TRUE(MakeIcon(framedArt(), 2, 0, BACK).Empty());
    EXPECT_TRUE(MakeIcon(framedArt(), 16, 8, BACK).Empty());
}

} // namespace
} // namespace assets
