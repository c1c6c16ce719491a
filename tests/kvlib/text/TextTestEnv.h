/*
 * Provides the shared fixture for the text tests: a private directory for data files, helpers that
 * write tables and a bitmap font, and a frame loop that drives kvLoc until it has loaded. SetUp
 * points the engine's file and texture singletons at that directory, and TearDown resets them,
 * since they outlive a single test. The fixture owns one service at a time in loc, and the
 * references that NewLoc returns are valid until the next NewLoc or a reset.
 */
#pragma once

#include "kvlib/core/kvTest.h"
#include "kvlib/text/kvLoc.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/io/Device.h"
#include "engine/io/FileUtils.h"
#include "engine/render/FontAtlasCache.h"
#include "engine/render/Image.h"
#include "engine/render/Pixel.h"
#include "engine/render/Surface.h"
#include "engine/render/TextureCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace texttest {

// Files in a fresh directory that is the only search path, textures and fonts read through the file
// utilities (as the application wires them), test mode off, no localisation service.
class TextFixture : public ::testing::Test {
  protected:
    // The test font: every printable ASCII letter and the icon code point, ADVANCE wide.
    static constexpr int ADVANCE = 6;
    static constexpr int LINE_HEIGHT = 8;
    static constexpr char32_t ICON = 0x20CB;

    void SetUp() override {
        // The process id and test name keep test processes that run in parallel out of each
        // other's files. Leftovers under the same name are deleted before use.
        _dir = std::filesystem::temp_directory_path() /
               ("quarn-text-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir / "fonts");
        std::filesystem::create_directories(_dir / "loc");
        engine::FileUtils::getInstance()->setSearchPaths({_dir.string()});
        auto& textures = engine::TextureCache::getInstance();
        textures.setPathResolver([](const std::string& path) {
            return engine::FileUtils::getInstance()->fullPathForFilename(path);
        });
        textures.setFileReader([](const std::string& fullPath) {
            return engine::FileUtils::getInstance()->getDataFromFile(fullPath);
        });
        kvTest::TestMode = false;
    }

    // The service is destroyed first, while the caches it loads through are still filled. Test
    // mode, the number formatter and the language override are global and would otherwise leak
    // into the next test. The files are deleted last.
    void TearDown() override {
        loc.reset();
        kvTest::TestMode = false;
        kvLoc::SetNumberFormatter(nullptr);
        engine::Device::clearLanguageOverride();
        engine::FontAtlasCache::getInstance().reset();
        engine::TextureCache::getInstance().reset();
        engine::FileUtils::reset();
        engine::AutoreleasePool::getInstance().drain();
        std::filesystem::remove_all(_dir);
    }

    // Parent folders are not created, and a failed open goes unnoticed, so names must lie in the
    // root, fonts or loc. Binary mode keeps line ends as written.
    void WriteFile(const std::string& name, const std::string& content) const {
        std::ofstream(_dir / name, std::ios::binary) << content;
    }

    // fonts/<id>.fnt and its page.
    void WriteFont(const std::string& id) const {
        std::string fnt = "info face=\"Test\" size=8\ncommon lineHeight=" + std::to_string(LINE_HEIGHT) +
                          " base=7 scaleW=128 scaleH=128 pages=1\npage id=0 file=\"" + id + "_0.png\"\n";
        // The page starts fully transparent, so only the glyph boxes are visible.
        engine::Surface page(128, 128, engine::Color4B(0, 0, 0, 0));
        int k = 0;
        auto glyph = [&](char32_t c) {
            // Cells are 6 by 8 pixels, 21 to a row, which takes 126 of the 128 pixels. The icon is
            // the 95th glyph: k = 94 puts it at x = 60, y = 32. Each 5 by 7 box leaves a one-pixel
            // gap to its neighbours.
            int x = k % 21 * 6, y = k / 21 * 8;
            fnt += "char id=" + std::to_string(static_cast<uint32_t>(c)) + " x=" + std::to_string(x) +
                   " y=" + std::to_string(y) +
                   " width=5 height=7 xoffset=0 yoffset=0 xadvance=" + std::to_string(ADVANCE) +
                   " page=0 chnl=15\n";
            for (int v = 0; v < 7; ++v) {
                for (int u = 0; u < 5; ++u) {
                    page.row(y + v)[x + u] = engine::packPixel(255, 255, 255, 255);
                }
            }
            ++k;
        };
        for (char32_t c = 33; c < 127; ++c) {
            glyph(c);
        }
        glyph(ICON);
        // The space has no pixels and its own advance of 3, so a test can tell its width from that
        // of a letter.
        fnt += "char id=32 x=0 y=120 width=0 height=0 xoffset=0 yoffset=0 xadvance=3 page=0 chnl=15\n";
        WriteFile("fonts/" + id + ".fnt", fnt);
        // A failed assertion leaves this helper but not the test that called it.
        ASSERT_TRUE(engine::Image::savePng(page, (_dir / "fonts" / (id + "_0.png")).string()));
    }

    // Runs the service's loading to the end, draining the main-thread queue like frames do.
    void LoadAll() {
        loc->Load();
        // Updating before the frame ends lets a request made in this step be served by the queue
        // before the next one. The limit of 1000 frames turns a stuck load into a failure.
        for (int frame = 0; frame < 1000 && !loc->IsLoaded(); ++frame) {
            loc->LoadUpdate(0.1f);
            NextFrame();
        }
        ASSERT_TRUE(loc->IsLoaded());
    }

    // The end of a frame: queued main-thread work runs; a pause lets the texture worker progress.
    static void NextFrame() {
        engine::MainThreadQueue::getInstance().drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    kvLoc& NewLoc() {
        // The old service has to go before the new one is built; two alive at once would log the
        // singleton message and confuse tests that read the log.
        loc.reset();
        loc = std::make_unique<kvLoc>();
        return *loc;
    }

    std::filesystem::path _dir;
    std::unique_ptr<kvLoc> loc;
    engine::LogCapture logs;
};

} // namespace texttest
