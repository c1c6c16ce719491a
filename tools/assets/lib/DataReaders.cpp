/*
 * Reads built sheets, fonts and sounds back into plain structures that can be compared with
 * expectations. The plist reader walks XML dicts, the font reader scans descriptor lines, and the
 * sound reader decodes the whole stream to measure it. Each fills the caller's structure as it
 * goes, so after a false return that structure may be partly filled and only the error text should
 * be used.
 */
#include "tools/assets/lib/DataReaders.h"

#include "tools/assets/lib/PixelArt.h"

#include <pugixml.hpp>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <sstream>

namespace assets {

namespace {

// sscanf returns the number of values it converted, so anything but 4 means a malformed rectangle.
// "{{2,3},{16,8}}" gives x 2, y 3, w 16 and h 8.
bool ParseRect(const std::string& s, PlistFrame* f) {
    return std::sscanf(s.c_str(), "{{%d,%d},{%d,%d}}", &f->x, &f->y, &f->w, &f->h) == 4;
}

// A property-list dict as key -> value node.
std::map<std::string, pugi::xml_node> DictEntries(pugi::xml_node dict) {
    std::map<std::string, pugi::xml_node> out;
    // In a plist dict the value is the sibling right after its key. If a key is repeated, the last
    // one wins. The nodes are handles into the parsed document and are valid only while it lives.
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key"))
        out[k.text().as_string()] = k.next_sibling();
    return out;
}

} // namespace

bool ReadPlistSheet(const std::string& path, PlistSheet* sheet, std::string* error) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_file(path.c_str());
    if (!parsed) {
        *error = path + ": " + parsed.description();
        return false;
    }
    // pugixml returns null nodes for absent children, so a file without a plist or dict element
    // ends up as an empty map and is caught by the next test.
    auto top = DictEntries(doc.child("plist").child("dict"));
    if (!top.count("frames") || !top.count("metadata")) {
        *error = path + ": no frames or metadata dict";
        return false;
    }
    for (const auto& [name, node] : DictEntries(top["frames"])) {
        auto fields = DictEntries(node);
        PlistFrame f;
        if (!fields.count("frame") || !ParseRect(fields["frame"].text().as_string(), &f)) {
            *error = path + ": frame " + name + " has no {{x,y},{w,h}} rectangle";
            return false;
        }
        // Plist booleans are expressed by the element's name, not by its text, hence the call to
        // name().
        f.rotated = fields.count("rotated") && std::string(fields["rotated"].name()) == "true";
        sheet->frames[name] = f;
    }
    auto meta = DictEntries(top["metadata"]);
    sheet->textureFileName = meta.count("textureFileName") ? meta["textureFileName"].text().as_string() : "";
    if (!meta.count("size") ||
        std::sscanf(meta["size"].text().as_string(), "{%d,%d}", &sheet->width, &sheet->height) != 2) {
        *error = path + ": metadata has no size";
        return false;
    }
    return true;
}

bool ReadFnt(const std::string& path, FntFont* font, std::string* error) {
    std::string text;
    if (!ReadTextFile(path, &text, error)) return false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Matching the space before the key and the equals sign after it finds only the whole key.
        // The offset of key.size() + 2 steps over both: for " base=9" it is 6, where the digit
        // stands. A missing key gives -1.
        auto value = [&](const std::string& key) {
            size_t p = line.find(" " + key + "=");
            return p == std::string::npos ? -1 : std::atoi(line.c_str() + p + key.size() + 2);
        };
        // rfind with position 0 is a prefix test. The space in "char " further down keeps the
        // "chars count=" line from being taken for a character.
        if (line.rfind("common ", 0) == 0) {
            font->lineHeight = value("lineHeight");
            font->base = value("base");
            font->scaleW = value("scaleW");
            font->scaleH = value("scaleH");
        } else if (line.rfind("page ", 0) == 0) {
            size_t p = line.find("file=\"");
            // The offset of 6 skips file=" and the name runs to the next quote.
            if (p != std::string::npos) font->pageFile = line.substr(p + 6, line.find('"', p + 6) - p - 6);
        } else if (line.rfind("char ", 0) == 0) {
            const int id = value("id");
            if (id < 0) {
                *error = path + ": char line without id";
                return false;
            }
            font->chars[static_cast<uint32_t>(id)] = {value("width"), value("height"), value("xadvance")};
        }
    }
    // A common line without lineHeight is caught here too, since value then returned -1.
    if (font->lineHeight <= 0 || font->pageFile.empty()) {
        *error = path + ": no common line or page line";
        return false;
    }
    return true;
}

// Length and level come from decoding every sample, not from header fields. Once the file is open,
// both the error path and the normal path must call ov_clear to release the decoder.
bool ProbeOgg(const std::string& path, OggInfo* info, std::string* error) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) {
        *error = path + ": not an Ogg Vorbis file";
        return false;
    }
    vorbis_info* vi = ov_info(&vf, -1);
    info->channels = vi->channels;
    info->rate = vi->rate;
    double sum = 0;
    long frames = 0;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        // The result counts samples per channel: 0 is the end of the stream and a negative value a
        // decoding error.
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n < 0) {
            ov_clear(&vf);
            *error = path + ": corrupt Vorbis stream";
            return false;
        }
        if (n == 0) break;
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < info->channels; ++c) {
                const float s = pcm[c][i];
                info->peak = std::max(info->peak, std::fabs(s));
                sum += static_cast<double>(s) * s;
            }
        frames += n;
    }
    ov_clear(&vf);
    // Since frames counts samples per channel, 88200 frames at a rate of 44100 last 2 seconds,
    // while the rms divides by frames times channels, 176400 in stereo. A rate or frame count of
    // zero gives 0 instead of a division by zero.
    info->seconds = info->rate > 0 ? static_cast<double>(frames) / info->rate : 0;
    info->rms =
        frames > 0 ? static_cast<float>(std::sqrt(sum / (frames * static_cast<double>(info->channels)))) : 0;
    return true;
}

} // namespace assets
