// The developer tools' files on hostile targets: a profile that is no regular file, a disk that
// fills while a profile or a capture is written.
#include "kvlib/core/debug/kvDebug.h"
#include "kvlib/core/debug/kvDebugProfiler.h"

#include "tests/kvlib/data/TempDirectory.h"

#include "engine/app/DevCapture.h"
#include "engine/core/FrameStages.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A disk that takes `bytes` more of any file and refuses the rest, as a full one does: the file
// size limit, with its signal ignored so that writes past it fail instead of ending the process.
class FullDiskAfter {
  public:
    explicit FullDiskAfter(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &_was);
        _signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = _was;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDiskAfter() {
        setrlimit(RLIMIT_FSIZE, &_was);
        std::signal(SIGXFSZ, _signal);
    }
    FullDiskAfter(const FullDiskAfter&) = delete;
    FullDiskAfter& operator=(const FullDiskAfter&) = delete;

  private:
    rlimit _was{};
    void (*_signal)(int) = SIG_DFL;
};

void ProfileFrames(kvDebugProfiler& profiler, int frames) {
    for (int i = 0; i < frames; ++i) {
        profiler.stageBegin("stage");
        profiler.stageEnd();
        profiler.frameEnd();
    }
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Nothing that is not a regular file takes a profile: the start is refused at once, without
// waiting for a reader, and nothing claims to be written.
TEST(kvDebugProfilerFile, RefusesWhatIsNoRegularFile) {
    TempDirectory dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir.File("folder"));
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {{"a FIFO nobody reads", fifo},
                          {"a device that takes everything and keeps nothing", "/dev/full"},
                          {"a folder", dir.File("folder")},
                          {"a file in a missing folder", dir.File("missing/profile.csv")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kvDebugProfiler profiler;
        std::future<bool> started = std::async(std::launch::async, [&] { return profiler.Start(c.path); });
        if (started.wait_for(std::chrono::seconds(2)) == std::future_status::timeout) {
            // A reader lets the blocked open go, so the test ends.
            const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            started.wait();
            ADD_FAILURE() << "the start waited for a reader";
            profiler.Stop();
            close(reader);
            continue;
        }
        EXPECT_FALSE(started.get());
        EXPECT_FALSE(profiler.IsRunning());
        EXPECT_EQ(engine::getFrameStageListener(), nullptr);
    }
}

// A regular file gets every row; a disk that fills on the way is told by the stop, so the tools
// do not report a profile they did not write.
TEST(kvDebugProfilerFile, StopTellsWhetherEveryRowWasWritten) {
    struct Case {
        const char* what;
        rlim_t room; // bytes the disk still takes
        bool complete;
    };
    const Case cases[] = {{"room enough", RLIM_INFINITY, true},
                          {"full after the header", 30, false},
                          {"full from the start", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDirectory dir;
        const std::string csv = dir.File("profile.csv");
        bool stopped = false;
        {
            FullDiskAfter disk(c.room);
            kvDebugProfiler profiler;
            ASSERT_TRUE(profiler.Start(csv));
            ProfileFrames(profiler, 200);
            stopped = profiler.Stop();
        }
        EXPECT_EQ(stopped, c.complete);
        const std::string written = Read(csv);
        if (c.complete) {
            EXPECT_EQ(written.rfind("frame,stage,microseconds\n", 0), 0u);
            EXPECT_NE(written.find("\n200,allocations,"), std::string::npos);
        }
    }
}

// Pictures that do not compress, so that their files are of a known size.
engine::Surface Noise(int width, int height) {
    engine::Surface surface(width, height);
    std::mt19937 random(7);
    for (size_t i = 0; i < surface.byteSize() / 4; ++i)
        surface.data()[i] = random();
    return surface;
}

class CaptureOnAFullDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::DevCaptureWriters& writers = engine::devCaptureWriters();
        writers.canvasPng = [this](const std::string& file) { return engine::Image::savePng(_canvas, file); };
        writers.windowPng = [this](const std::string& file) { return engine::Image::savePng(_window, file); };
        writers.sceneJson = [](const std::string& file) {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << "{\"name\":\"scene\",\"children\":[" << std::string(200000, ' ') << "]}";
            out.close();
            return static_cast<bool>(out);
        };
    }
    void TearDown() override { engine::devCaptureWriters() = {}; }

    engine::LogCapture _logs;
    engine::Surface _canvas = Noise(16, 16);   // about 1 KB as PNG
    engine::Surface _window = Noise(128, 128); // about 64 KB
};

// Every file of a capture is whole or absent: the disk filling part-way through one leaves none of
// it, the files written before stay, and a capture of which nothing was written leaves no folder.
TEST_F(CaptureOnAFullDisk, LeavesWholeFilesOrNone) {
    struct Case {
        const char* what;
        rlim_t room;
        std::vector<std::string> written;
    };
    const Case cases[] = {{"room enough", RLIM_INFINITY, {"canvas.png", "scene.json", "window.png"}},
                          {"room for the canvas only", 20000, {"canvas.png"}},
                          {"full", 0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDirectory dir;
        kvDebug tools;
        std::string named;
        {
            FullDiskAfter disk(c.room);
            named = tools.Capture();
        }
        EXPECT_EQ(named.empty(), c.written.size() < 3) << named;
        std::vector<std::string> files;
        if (fs::exists(dir.File("captures")))
            for (const fs::directory_entry& folder : fs::directory_iterator(dir.File("captures")))
                for (const fs::directory_entry& file : fs::directory_iterator(folder.path()))
                    files.push_back(file.path().filename().string());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, c.written);
        if (c.written.empty()) {
            EXPECT_TRUE(fs::is_empty(dir.File("captures")));
        }
        for (const std::string& file : files) {
            if (file.ends_with(".png")) {
                engine::Image image;
                const std::string path = (*fs::directory_iterator(dir.File("captures"))).path().string();
                EXPECT_TRUE(image.initWithFile(path + "/" + file)) << file << " is not whole";
            }
        }
    }
}

} // namespace
