/*
 * Cuts the art down to its visible pixels, enlarges it by a whole factor and centres it on a
 * filled square, with an empty image as the sign of failure.
 */
#include "tools/assets/lib/Icon.h"

#include <algorithm>

namespace assets {

Image TrimTransparent(const Image& image) {
    // The bounds start inverted, so right is still -1 after the scan if no pixel was visible.
    int left = image.Width(), top = image.Height(), right = -1, bottom = -1;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (image.At(x, y).a != 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return Image();
    return image.Crop(left, top, right - left + 1, bottom - top + 1);
}

Image MakeIcon(const Image& art, int size, int margin, Rgba background) {
    Image trimmed = TrimTransparent(art);
    int room = size - 2 * margin;
    if (trimmed.Empty() || room <= 0) return Image();
    // With size 64, margin 4 and trimmed art of 20 by 10, room is 56 and the factor is min(2, 5) =
    // 2.
    int factor = std::min(room / trimmed.Width(), room / trimmed.Height());
    if (factor < 1) return Image();
    Image scaled = trimmed.Scaled(factor);
    Image icon(size, size, background);
    icon.Draw(scaled, (size - scaled.Width()) / 2, (size - scaled.Height()) / 2);
    return icon;
}

} // namespace assets
