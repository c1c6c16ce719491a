// icon: an application icon (web page, desktop) from one frame of the sprite sources.
#include "tools/assets/app/Commands.h"
#include "tools/assets/app/Options.h"
#include "tools/assets/app/Sources.h"
#include "tools/assets/lib/Icon.h"
#include "tools/assets/lib/PngFile.h"

#include <cstdlib>
#include <string>

namespace assets {

namespace {

// Takes exactly six hex digits without a leading # and makes an opaque colour. The check comes
// first because strtoul alone would also take spaces, a sign or a 0x prefix.
bool ParseColour(const std::string& text, Rgba* out) {
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    // The casts below keep the low eight bits of each shift: "ffae42" becomes 255, 174, 66.
    unsigned long v = std::strtoul(text.c_str(), nullptr, 16);
    *out = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255};
    return true;
}

// Five digits at most keep the value at or below 99999, so atoi cannot overflow. Zero is accepted,
// and callers that need more must test for it.
bool ParseCount(const std::string& text, int* out) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *out = std::atoi(text.c_str());
    return true;
}

} // namespace

int RunIcon(int argc, char** argv) {
    Options o;
    std::string error;
    if (!o.Parse(argc, argv, &error) || !o.Has("frame") || !o.Has("size") || !o.Has("out") || o.args.empty())
        return Fail(error.empty() ? "icon needs --frame, --size, --out and sources" : error);
    int size = 0, margin = 0, crop = 0;
    Rgba background{0, 0, 0, 255};
    // The extra test refuses 0, which ParseCount lets through because it is a valid margin or
    // crop.
    if (!ParseCount(o.Get("size"), &size) || size < 1)
        return Fail("icon: --size must be a whole number of pixels");
    if (!ParseCount(o.Get("margin", "0"), &margin))
        return Fail("icon: --margin must be a whole number of pixels");
    if (!ParseCount(o.Get("left-columns", "0"), &crop))
        return Fail("icon: --left-columns must be a whole number");
    if (!ParseColour(o.Get("background", "000000"), &background))
        return Fail("icon: --background must be RRGGBB");
    std::vector<PixelDoc> docs;
    if (!LoadDocs(o.Get("palette"), o.args, &docs, &error)) return Fail(error);
    // Points into docs, which must outlive it. The search does not stop at a match, so with two
    // frames of the same name the one in the later source is used.
    const PixelBlock* frame = nullptr;
    for (const PixelDoc& doc : docs)
        for (const PixelBlock& b : doc.blocks)
            if (b.kind == "frame" && b.name == o.Get("frame")) frame = &b;
    if (!frame) return Fail("icon: no frame " + o.Get("frame") + " in the sources");
    // --left-columns N: only the frame's first N columns (one letter of a title, say).
    Image art = crop > 0
                    ? frame->image.Crop(0, 0, std::min(crop, frame->image.Width()), frame->image.Height())
                    : frame->image;
    // An empty result is how MakeIcon reports failure here, so it is tested before any folder or
    // file is made.
    Image icon = MakeIcon(art, size, margin, background);
    if (icon.Empty()) return Fail("icon: the frame " + o.Get("frame") + " is empty or does not fit");
    if (!MakeParentDirs(o.Get("out"), &error) || !WritePng(o.Get("out"), icon, &error)) return Fail(error);
    return 0;
}

} // namespace assets
