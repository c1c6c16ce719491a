/*
 * Builds a drawable font by reading its description, parsing it and loading a texture for each
 * page, then answers glyph and page lookups from that data. The atlas object is created only after
 * all pages have loaded, so a failure leaves no half-filled one behind.
 */
#include "engine/render/FontAtlas.h"

#include "engine/core/Log.h"
#include "engine/render/TextureCache.h"

namespace engine {

std::string FontAtlas::pageFileName(const std::string& fntFile) {
    std::string out = fntFile;
    const std::string from = ".fnt", to = "_0.png";
    // The search resumes after the inserted text; fonts/a.fnt becomes fonts/a_0.png, and a name
    // without .fnt comes back unchanged.
    for (size_t pos = out.find(from); pos != std::string::npos; pos = out.find(from, pos + to.size()))
        out.replace(pos, from.size(), to);
    return out;
}

FontAtlas* FontAtlas::createWithBMFont(const std::string& fntFile) {
    TextureCache& textures = TextureCache::getInstance();
    std::vector<uint8_t> bytes = textures.readFile(fntFile);
    if (bytes.empty()) {
        log("FontAtlas: cannot read %s", fntFile.c_str());
        return nullptr;
    }
    BMFontData data;
    if (!BMFontParser::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                             data)) {
        log("FontAtlas: cannot parse %s", fntFile.c_str());
        return nullptr;
    }
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the directory is empty.
    const std::string dir = fntFile.substr(0, fntFile.rfind('/') + 1);
    // At least one page is tried, so a description with no page lines can still use the derived
    // picture name.
    const size_t pages = std::max<size_t>(1, data.pageFiles.size());
    std::vector<RefPtr<Texture2D>> textureList;
    for (size_t page = 0; page < pages; ++page) {
        std::string file = page == 0 ? pageFileName(fntFile) : std::string();
        // A derived name equal to fntFile would load the description as a picture, so it counts as
        // absent.
        if (file.empty() || file == fntFile || textures.fullPathForFilename(file).empty())
            file = page < data.pageFiles.size() && !data.pageFiles[page].empty() ? dir + data.pageFiles[page]
                                                                                 : file;
        Texture2D* texture = file.empty() ? nullptr : textures.addImage(file);
        if (!texture) {
            log("FontAtlas: no page %zu for %s", page, fntFile.c_str());
            // One missing page fails the whole font; the RefPtr list drops its hold on the
            // textures gathered so far.
            return nullptr;
        }
        textureList.emplace_back(texture);
    }
    auto* atlas = new FontAtlas();
    atlas->_fontFile = fntFile;
    atlas->_data = std::move(data);
    atlas->_pages = std::move(textureList);
    atlas->autorelease();
    return atlas;
}

bool FontAtlas::getLetterDefinition(char32_t letter, FontLetterDefinition& out) const {
    auto it = _data.glyphs.find(letter);
    // A glyph whose page has no texture counts as missing, so a valid textureID always suits
    // getTexture.
    if (it == _data.glyphs.end() || it->second.page < 0 || size_t(it->second.page) >= _pages.size()) {
        out = FontLetterDefinition();
        return false;
    }
    const BMFontGlyph& g = it->second;
    out.U = float(g.x);
    out.V = float(g.y);
    out.width = float(g.width);
    out.height = float(g.height);
    out.offsetX = float(g.xOffset);
    out.offsetY = float(g.yOffset);
    out.xAdvance = g.xAdvance;
    out.textureID = g.page;
    out.validDefinition = true;
    return true;
}

Texture2D* FontAtlas::getTexture(int page) const {
    return page >= 0 && size_t(page) < _pages.size() ? _pages[size_t(page)].get() : nullptr;
}

} // namespace engine
