/*
 * Encodes mono float samples into an Ogg Vorbis file with libvorbis and libogg. Samples enter the
 * analysis state in chunks and come out as blocks, then packets, then pages, which writePage puts
 * in the file. A failure to open the file or set up the encoder returns at once, while a write
 * failure is remembered in ok and reported after the clean-up.
 */
#include "tools/assets/lib/OggWriter.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <cstdlib>

namespace assets {

bool WriteOgg(const std::string& path, const std::vector<float>& samples, int rate, float quality,
              std::string* error) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        *error = path + ": cannot open for writing";
        return false;
    }
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        std::fclose(out);
        *error = path + ": the encoder refuses rate " + std::to_string(rate);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "quarn-assets");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x51524e00); // fixed serial: identical input gives identical bytes
    bool ok = true;
    // After one failed write ok stays false and the && skips later writes, while encoding runs on
    // to the shared clean-up.
    auto writePage = [&](const ogg_page& og) {
        ok = ok && std::fwrite(og.header, 1, og.header_len, out) == static_cast<size_t>(og.header_len) &&
             std::fwrite(og.body, 1, og.body_len, out) == static_cast<size_t>(og.body_len);
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page og;
    // Flushing ends the page after the three header packets, because Vorbis requires audio to
    // begin on a fresh page.
    while (ogg_stream_flush(&os, &og))
        writePage(og);
    const size_t CHUNK = 4096;
    // A last pass with n = 0 follows the samples: 5000 of them give passes of 4096, 904 and 0.
    // Passing 0 to vorbis_analysis_wrote marks the end of the stream, which lets the encoder
    // release its final blocks.
    for (size_t pos = 0;; pos += CHUNK) {
        const size_t n = pos < samples.size() ? std::min(CHUNK, samples.size() - pos) : 0;
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                buffer[0][i] = samples[pos + i];
        }
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og))
                    writePage(og);
            }
        }
        if (n == 0) break;
    }
    while (ogg_stream_flush(&os, &og))
        writePage(og);
    // vi is cleared last because vd was initialised with a pointer to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // fclose writes out buffered bytes, so it can fail after successful fwrite calls. It stands
    // before ok in the && so that the file is closed even after an earlier failure.
    ok = std::fclose(out) == 0 && ok;
    if (!ok) *error = path + ": write failed";
    return ok;
}

} // namespace assets
