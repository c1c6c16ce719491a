/*
 * Turns palette and source paths into parsed documents, and those into a packed sprite sheet or a
 * font with its page built. LoadSheet and LoadFont both start from LoadDocs and run their steps in
 * a fixed order, stopping at the first one that returns false.
 */
#include "tools/assets/app/Sources.h"

#include <filesystem>

namespace assets {

bool LoadDocs(const std::string& palettePath, const std::vector<std::string>& files,
              std::vector<PixelDoc>* docs, std::string* error) {
    Palette palette;
    // An empty palette path is accepted: the sources are then read with a default-constructed
    // palette.
    if (!palettePath.empty() && !LoadPalette(palettePath, &palette, error)) return false;
    for (const std::string& f : files) {
        PixelDoc doc;
        if (!LoadPixelArt(f, palette, &doc, error)) return false;
        docs->push_back(std::move(doc));
    }
    return true;
}

bool LoadSheet(const std::string& palettePath, const std::vector<std::string>& files, SpriteSheet* sheet,
               std::string* error) {
    std::vector<PixelDoc> docs;
    if (!LoadDocs(palettePath, files, &docs, error)) return false;
    for (const PixelDoc& d : docs)
        if (!sheet->AddFrames(d, error)) return false;
    // Packing runs once, after the frames of all documents have been added.
    return sheet->Pack(SHEET_WIDTH, error);
}

bool LoadFont(const std::string& palettePath, const std::string& file, BitmapFont* font, std::string* error) {
    std::vector<PixelDoc> docs;
    // One input file gives exactly one document on success, and the && order keeps docs[0] from
    // being read when loading failed.
    return LoadDocs(palettePath, {file}, &docs, error) && font->Load(docs[0], error) &&
           font->BuildPage(FONT_PAGE_WIDTH, error);
}

bool MakeParentDirs(const std::string& path, std::string* error) {
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent and needs no folder, so ec stays clear and the result
    // is true.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (ec) {
        *error = parent.string() + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace assets
