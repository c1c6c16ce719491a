/*
 * Runs the real Host without a window, from argument list to exit status, around a small
 * application that notes what it finds. The fixture's run() parses the arguments and gives the
 * host a factory; the host calls it with the application's command line, launches the result and
 * steps the frames. Notes go into a Seen owned by the fixture, so they can be read after the run.
 * Engine services are shared by the whole process, so they must be reset between runs.
 */
#include "platform/Host.h"

#include "PlatformTestSupport.h"

#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/app/GLViewFactory.h"
#include "engine/io/AudioEngine.h"
#include "engine/io/Device.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace platform {
namespace {

// What the application saw of the host while it ran.
struct Seen {
    // Filled in by the factory, before the application exists, so it is set even if the launch
    // fails.
    std::string commandLine;
    int launches = 0;
    int updates = 0;
    engine::Size frame;
    std::string writablePath;
    // Stays -1 if the launch never got as far as asking.
    int language = -1;
    std::string audioBackend;
    bool textureFound = false;
};

// Stands in for the real application. Two flags let a test make it refuse to launch or leave out
// the view, and its findings go through a reference, so the Seen must outlive it.
class ProbeApp : public engine::Application {
  public:
    ProbeApp(Seen& seen, engine::Size size, bool launchResult, bool askForView)
        : _seen(seen), _size(size), _launchResult(launchResult), _askForView(askForView) {}
    // The scheduled callback holds this object's address and the scheduler outlives it, so without
    // this a later tick would call into a destroyed object.
    ~ProbeApp() override { engine::Scheduler::getDefault()->unscheduleUpdate(this); }

    bool applicationDidFinishLaunching() override {
        ++_seen.launches;
        engine::Director* director = engine::Director::getInstance();
        // The view comes from the factory in place at that moment, which lets the same code get a
        // headless view. Without askForView the director stays without one, and the host must
        // report that.
        if (_askForView && !director->getOpenGLView())
            director->setOpenGLView(engine::createGLView("probe", _size));
        if (engine::GLView* view = director->getOpenGLView()) _seen.frame = view->getFrameSize();
        _seen.writablePath = engine::FileUtils::getInstance()->getWritablePath();
        _seen.language = getCurrentLanguage();
        _seen.audioBackend = engine::AudioEngine::getInstance()->getBackendName();
        _seen.textureFound = engine::TextureCache::getInstance().addImage("pic.png") != nullptr;
        // One count per scheduler update, so the total tells how many frames the host stepped.
        engine::Scheduler::getDefault()->scheduleUpdate(this, 0, false, [this](float) { ++_seen.updates; });
        engine::Scene* scene = engine::Scene::create();
        if (engine::Sprite* s = engine::Sprite::create("pic.png")) {
            // The middle of the 300 by 200 frame, where the screenshot test looks for the red
            // pixel.
            s->setPosition(150, 100);
            scene->addChild(s);
        }
        director->runWithScene(scene);
        // Returned after the scene is already started, so a false result tests a host that has to
        // clear up a half-finished launch.
        return _launchResult;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

  private:
    Seen& _seen;
    engine::Size _size;
    bool _launchResult, _askForView;
};

class HostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(data());
        engine::Surface red(2, 2, {255, 0, 0, 255});
        engine::Image::savePng(red, data() + "/pic.png");
    }
    // Clears what a run leaves in the shared services, so cached textures, search paths or the
    // audio choice do not reach the next run.
    void TearDown() override {
        engine::FileUtils::reset();
        engine::TextureCache::getInstance().reset();
        engine::Device::reset();
        engine::AudioEngine::reset();
    }
    std::string data() const { return dir.file("data"); }

    // Returns the host's exit status, or -1 if the arguments do not parse, a value none of the
    // tests expects from the host. The factory captures the parameters by reference, which works
    // because the host calls it before run() returns.
    int run(std::vector<std::string> args, engine::Size size = {300, 200}, bool launchResult = true,
            bool askForView = true) {
        CommandLineResult parsed = parseCommandLine(args);
        EXPECT_TRUE(parsed.options) << parsed.error;
        if (!parsed.options) return -1;
        Host host(*parsed.options);
        return host.run([&](const std::string& commandLine) {
            seen.commandLine = commandLine;
            HostedApplication app;
            app.application = std::make_unique<ProbeApp>(seen, size, launchResult, askForView);
            return app;
        });
    }

    // Members are destroyed after TearDown, so the files stay until the engine services have been
    // reset.
    test::TempDir dir;
    Seen seen;
};

TEST_F(HostTest, HeadlessRunSetsUpTheEngineAndRunsTheFrames) {
    // Two levels deep and neither exists yet, so the host has to create the parent as well.
    std::string save = dir.file("save/nested");
    std::string shot = dir.file("shot.png");
    int status = run({"--headless", "--frames", "7", "--data", data(), "--save-dir", save, "--lang", "fr",
                      "-r", "300x200", "-instant", "--screenshot", shot});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(seen.commandLine, "-r300x200 -instant");
    EXPECT_EQ(seen.launches, 1);
    EXPECT_EQ(seen.updates, 7);
    EXPECT_EQ(seen.frame, engine::Size(300, 200)) << "the view has the size the application asked for";
    // The path is given without a closing slash and the application sees it with one.
    EXPECT_EQ(seen.writablePath, save + "/");
    EXPECT_TRUE(std::filesystem::is_directory(save)) << "the save directory is created";
    EXPECT_EQ(seen.language, static_cast<int>(engine::LanguageType::FRENCH));
    EXPECT_EQ(seen.audioBackend, "silent");
    EXPECT_TRUE(seen.textureFound) << "textures are found through the data directory";
    engine::Image image;
    ASSERT_TRUE(image.initWithFile(shot));
    EXPECT_EQ(image.getWidth(), 300);
    EXPECT_EQ(image.getHeight(), 200);
    EXPECT_EQ(image.getSurface().getPixel(150, 100), engine::Color4B(255, 0, 0, 255))
        << "the scene was drawn";
    // The host leaves nothing running behind it.
    EXPECT_EQ(engine::Director::getInstance()->getOpenGLView(), nullptr);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), nullptr);
    // The view factory is withdrawn too, so no view can be made once the host is gone.
    EXPECT_EQ(engine::createGLView("after", {1, 1}), nullptr);
}

TEST_F(HostTest, ScriptRunsBeforeTheExtraFrames) {
    std::string script = dir.file("s.txt");
    // The temporary stream closes at the end of this statement, so the script is fully on disk
    // before the run reads it.
    std::ofstream(script) << "frames 3\nwait 0.1\n";
    EXPECT_EQ(run({"--script", script, "--frames", "2", "--data", data(), "--save-dir", dir.file("save")}),
              0);
    // The wait of 0.1 takes 6 frames, as at 60 a second. With 3 scripted frames before it and 2
    // from --frames after it, that makes 11.
    EXPECT_EQ(seen.updates, 3 + 6 + 2);
}

// Status 2 is for requests refused up front, status 1 for failures while setting up or running.
// The launch count tells the two kinds of 1 apart: an unusable save directory stops the run before
// the application starts, an unwritable screenshot fails after it.
TEST_F(HostTest, FailuresGiveTheirExitStatus) {
    std::string badScript = dir.file("bad.txt");
    // The first line is valid and only the second is not, so zero launches shows the whole script
    // is checked before any of it runs.
    std::ofstream(badScript) << "frames 1\nfly away\n";
    std::string save = dir.file("save");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool launchResult, askForView;
        int status;
        int launches;
    };
    // Paths under /proc are used because the kernel provides that tree and refuses new directories
    // there, even to root.
    const Case cases[] = {
        {"bad script line, checked before launching", {"--script", badScript}, true, true, 2, 0},
        {"headless with no end", {"--headless"}, true, true, 2, 0},
        {"the application does not launch", {"--headless", "--frames", "1"}, false, true, 1, 1},
        {"the application makes no view", {"--headless", "--frames", "1"}, true, false, 1, 1},
        {"save directory cannot be made",
         {"--headless", "--frames", "1", "--save-dir", "/proc/quarn"},
         true,
         true,
         1,
         0},
        {"screenshot cannot be written",
         {"--headless", "--frames", "1", "--screenshot", "/proc/x/y.png"},
         true,
         true,
         1,
         1},
    };
    for (const Case& c : cases) {
        seen = Seen{};
        std::vector<std::string> args = c.args;
        // Cases that do not name a save directory get one in the temporary directory, so the run
        // does not fall back on a default place outside it.
        if (std::find(args.begin(), args.end(), "--save-dir") == args.end())
            args.insert(args.end(), {"--save-dir", save});
        args.insert(args.end(), {"--data", data()});
        EXPECT_EQ(run(args, {300, 200}, c.launchResult, c.askForView), c.status) << c.what;
        EXPECT_EQ(seen.launches, c.launches) << c.what;
        // Called by hand because the cases share one test and each needs fresh services. The
        // framework calls it again at the end, so the resets must bear being repeated.
        TearDown();
    }
}

} // namespace
} // namespace platform
