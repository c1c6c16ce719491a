// The commands of the data build: sprite sheet, font, single images, sounds.
#include "tools/assets/app/Commands.h"
#include "tools/assets/app/Options.h"
#include "tools/assets/app/Sources.h"
#include "tools/assets/lib/OggWriter.h"
#include "tools/assets/lib/PngFile.h"
#include "tools/assets/lib/SoundScript.h"
#include "tools/assets/lib/Synth.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace assets {

namespace {

// The base path has no extension; the picture and its plist are written beside each other. The
// plist names the picture without its folder, so a base of "out/ui" gives "ui.png" and the pair
// can be moved together. The steps stop at the first failure, which leaves that step's message in
// error.
bool WriteSheet(const SpriteSheet& sheet, const std::string& base, std::string* error) {
    const std::string name = std::filesystem::path(base).filename().string();
    return MakeParentDirs(base, error) && WritePng(base + ".png", sheet.Page(), error) &&
           WriteTextFile(base + ".plist", sheet.Plist(name + ".png"), error);
}

} // namespace

int RunSheet(int argc, char** argv) {
    Options o;
    std::string error;
    // Parse sets error when it fails, while a missing option or source leaves it empty. An empty
    // error therefore means the arguments were well formed but incomplete, and the usage text is
    // shown instead.
    if (!o.Parse(argc, argv, &error) || !o.Has("out") || o.args.empty())
        return Fail(error.empty() ? "sheet needs --out and sources" : error);
    SpriteSheet sheet;
    // The copy is written from the sheet already in memory, so both places get the same packing
    // without loading the sources again.
    if (!LoadSheet(o.Get("palette"), o.args, &sheet, &error) || !WriteSheet(sheet, o.Get("out"), &error) ||
        (o.Has("copy") && !WriteSheet(sheet, o.Get("copy"), &error)))
        return Fail(error);
    std::printf("sheet: %zu frames on a %dx%d page\n", sheet.Frames().size(), sheet.Page().Width(),
                sheet.Page().Height());
    return 0;
}

int RunFont(int argc, char** argv) {
    Options o;
    std::string error;
    if (!o.Parse(argc, argv, &error) || !o.Has("out") || o.args.size() != 1)
        return Fail(error.empty() ? "font needs --out and one source" : error);
    BitmapFont font;
    const std::string base = o.Get("out");
    // The descriptor stores the page name without a folder: "out/main" gives "main_0.png". It must
    // stay in step with the name passed to WritePng below, or the descriptor points to a picture
    // that does not exist.
    const std::string page = std::filesystem::path(base).filename().string() + "_0.png";
    if (!LoadFont(o.Get("palette"), o.args[0], &font, &error) || !MakeParentDirs(base, &error) ||
        !WritePng(base + "_0.png", font.Page(), &error) ||
        !WriteTextFile(base + ".fnt", font.Descriptor(page), &error))
        return Fail(error);
    std::printf("font: %zu glyphs on a %dx%d page\n", font.Glyphs().size(), font.Page().Width(),
                font.Page().Height());
    return 0;
}

int RunImage(int argc, char** argv) {
    Options o;
    std::string error;
    if (!o.Parse(argc, argv, &error) || o.args.size() != 2)
        return Fail(error.empty() ? "image needs a source and an output" : error);
    std::vector<PixelDoc> docs;
    if (!LoadDocs(o.Get("palette"), {o.args[0]}, &docs, &error)) return Fail(error);
    // The pointer refers to a block inside docs, so docs must stay unchanged until the picture has
    // been written. Blocks of other kinds are ignored.
    const PixelBlock* picture = nullptr;
    for (const PixelBlock& b : docs[0].blocks)
        if (b.kind == "image") {
            if (picture)
                return Fail(b.file + ":" + std::to_string(b.line) + ": a second image block; one per file");
            picture = &b;
        }
    if (!picture || picture->image.Empty())
        return Fail(o.args[0] + ": needs one 'image NAME' block with rows");
    // Whole factors only: pixel art is enlarged, never resampled (icons of every size from one source).
    int scale = 1;
    if (o.Has("scale")) {
        const std::string text = o.Get("scale");
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        // strtol stops at the first character it cannot use, so "2x" leaves end on the x and is
        // refused. A number too large for long is clamped to its limit and then fails the upper
        // bound.
        if (text.empty() || *end != '\0' || value < 1 || value > 64)
            return Fail("--scale needs a whole factor from 1 to 64, not '" + text + "'");
        scale = static_cast<int>(value);
    }
    const Image out = scale == 1 ? picture->image : picture->image.Scaled(scale);
    if (!MakeParentDirs(o.args[1], &error) || !WritePng(o.args[1], out, &error)) return Fail(error);
    return 0;
}

int RunSound(int argc, char** argv) {
    Options o;
    std::string error, text;
    if (!o.Parse(argc, argv, &error) || o.args.size() != 2)
        return Fail(error.empty() ? "sound needs a source and an output" : error);
    SoundScript script;
    if (!ReadTextFile(o.args[0], &text, &error) || !ParseSoundScript(text, o.args[0], &script, &error))
        return Fail(error);
    const std::vector<float> samples = RenderSound(script);
    // Checked before the encoder is called, so an empty script is reported under its source name.
    if (samples.empty()) return Fail(o.args[0] + ": renders to silence");
    if (!MakeParentDirs(o.args[1], &error) || !WriteOgg(o.args[1], samples, script.rate, 0.4f, &error))
        return Fail(error);
    // This output has no header, just the floats in the machine's own byte order, so a reader has
    // to know script.rate from elsewhere.
    if (o.Has("raw")) {
        // Float samples for listening tests and measurements.
        FILE* f = std::fopen(o.Get("raw").c_str(), "wb");
        if (!f || std::fwrite(samples.data(), sizeof(float), samples.size(), f) != samples.size())
            return Fail(o.Get("raw") + ": cannot write");
        std::fclose(f);
    }
    return 0;
}

} // namespace assets
