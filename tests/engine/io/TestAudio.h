/*
 * Generates short mono sine files, one as WAV written field by field and one as Ogg Vorbis through
 * libvorbisenc, so tests need no stored sound files. Both functions return false when the file
 * cannot be opened or closed properly.
 */
#pragma once

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace engine::testing_support {

// Writes `samples` frames of a quiet mono sine as 16-bit PCM WAV.
inline bool writeWav(const std::string& path, uint32_t samples, uint32_t rate = 22050) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    // Bytes go out lowest first, as WAV requires, whatever the host's byte order: 22050 (0x5622)
    // is written as 22 56 00 00.
    auto u32 = [&](uint32_t v) {
        unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, file);
    };
    auto u16 = [&](uint16_t v) {
        unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
        std::fwrite(b, 1, 2, file);
    };
    uint32_t dataSize = samples * 2;
    std::fwrite("RIFF", 1, 4, file);
    // The RIFF size leaves out its own 8-byte chunk header, so it is the 44-byte file header less
    // 8, plus the data. For 100 samples that is 36 + 200 = 236.
    u32(36 + dataSize);
    std::fwrite("WAVEfmt ", 1, 8, file);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    // Bytes per second, then bytes per frame, then bits per sample; all three must agree with
    // 16-bit mono.
    u32(rate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, file);
    u32(dataSize);
    for (uint32_t i = 0; i < samples; ++i)
        u16(static_cast<uint16_t>(int16_t(2000 * std::sin(i * 0.05))));
    return std::fclose(file) == 0;
}

// Encodes `samples` frames of a quiet mono sine as OGG Vorbis.
inline bool writeOgg(const std::string& path, uint32_t samples, uint32_t rate = 22050) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, long(rate), 0.1f) != 0) {
        std::fclose(file);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 7);
    ogg_page page;
    auto writePage = [&] {
        std::fwrite(page.header, 1, size_t(page.header_len), file);
        std::fwrite(page.body, 1, size_t(page.body_len), file);
    };

    ogg_packet header, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    // Flushing forces the three header packets out now, so that audio data begins on a fresh page,
    // as Ogg Vorbis demands.
    while (ogg_stream_flush(&stream, &page))
        writePage();

    uint32_t written = 0;
    bool end = false;
    while (!end) {
        if (written < samples) {
            // For 2500 samples the rounds feed 1024, 1024 and 452.
            uint32_t n = std::min<uint32_t>(1024, samples - written);
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (uint32_t i = 0; i < n; ++i)
                buffer[0][i] = 0.05f * std::sin(float(written + i) * 0.05f);
            vorbis_analysis_wrote(&dsp, int(n));
            written += n;
        } else {
            // A length of 0 tells the encoder that the input is over. It then marks the last
            // packet as the end of the stream; without this the outer loop would never finish.
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                // pageout() yields a page once enough data has gathered, so many packets produce
                // none. The page with the end mark stops all the loops.
                while (!end && ogg_stream_pageout(&stream, &page)) {
                    writePage();
                    end = ogg_page_eos(&page) != 0;
                }
            }
        }
    }
    // The encoder state refers to `info`, so `info` is cleared after it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return std::fclose(file) == 0;
}

} // namespace engine::testing_support
