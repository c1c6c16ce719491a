// The game in a real window on a virtual X server: what the window shows is the headless picture at
// a whole scale, and real mouse clicks on its buttons act as taps. Skipped without Xvfb and xdotool.
#include "QuarnProcess.h"

#include "engine/render/Image.h"
#include "engine/render/Surface.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

// Only guards against hangs: every wait has one, none is measured.
constexpr double START_LIMIT = 20, SCREEN_LIMIT = 60, EXIT_LIMIT = 30, TOOL_LIMIT = 10;

constexpr int CANVAS_W = 128, CANVAS_H = 192;
constexpr int WINDOW_W = 400, WINDOW_H = 640; // scale 3 with a border: the canvas sits at (8, 32)
constexpr const char* WINDOW_SIZE = "400x640";
constexpr int SCREEN_W = 600, SCREEN_H = 800; // the Xvfb screen

// Canvas pixels (0, 0 bottom-left) and boxes [x, y, w, h] read from scene dumps of these screens.
constexpr int PLAY_X = 84, PLAY_Y = 130; // the main menu's play button
constexpr int MENU_X = 6, MENU_Y = 186;  // the top-left menu button in a level
struct Box {
    int x, y, w, h;
};
constexpr Box MENU_STILL_PARTS[] = {{48, 152, 78, 30}, {100, 1, 27, 13}}; // title, stats and settings
constexpr Box LEVEL_TOP_LEFT = {0, 179, 26, 13};                          // menu and help buttons

std::optional<std::string> findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::string candidate = dir + "/" + name;
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// A child process with its own environment additions, killed when the test is done with it.
class Child {
  public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { stop(); }

    // `keepFd` >= 0 is handed to the child as descriptor 3.
    bool start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
               const std::string& outFile, const std::string& errFile, int keepFd = -1) {
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            if (!env.count(entry.substr(0, entry.find('=')))) envText.push_back(entry);
        }
        for (const auto& [name, value] : env)
            envText.push_back(name + "=" + value);
        std::vector<std::string> argText = args;
        std::vector<char*> argv, envp;
        for (std::string& a : argText)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (keepFd >= 0) posix_spawn_file_actions_adddup2(&actions, keepFd, 3);
        int failed = posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed) _pid = -1;
        return _pid > 0;
    }

    // The exit status once the child has ended within `seconds`; nothing while it still runs.
    std::optional<int> wait(double seconds) {
        if (_pid <= 0) return _status;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        do {
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = -1;
                _status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return _status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < deadline);
        return std::nullopt;
    }

    void signal(int sig) {
        if (_pid > 0) kill(_pid, sig);
    }

    // Asks politely, then insists.
    void stop() {
        if (_pid <= 0) return;
        signal(SIGTERM);
        if (!wait(5)) {
            signal(SIGKILL);
            wait(5);
        }
    }

  private:
    pid_t _pid = -1;
    std::optional<int> _status;
};

// Polls `ready` until it holds or `seconds` have passed.
bool eventually(double seconds, const std::function<bool()>& ready) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

uint32_t rgbAt(const engine::Surface& s, int x, int memoryRow) {
    return s.row(memoryRow)[x] & 0x00ffffffu; // red, green, blue bytes of RGBA in memory order
}

// The X server's screen as Xvfb keeps it in its frame-buffer file (XWD layout: a big-endian header,
// the colour map, then the pixels in the server's byte order).
std::optional<engine::Surface> readXvfbScreen(const std::string& path) {
    const std::string bytes = readFile(path);
    auto field = [&](int i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 4 * i;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    };
    if (bytes.size() < 100) return std::nullopt;
    const uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
    const uint32_t bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    const uint32_t masks[3] = {field(14), field(15), field(16)};
    const size_t start = size_t(headerSize) + size_t(colours) * 12;
    if (bitsPerPixel != 32 || width == 0 || height == 0 ||
        bytes.size() < start + size_t(bytesPerLine) * height)
        return std::nullopt;
    engine::Surface screen{int(width), int(height)};
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const auto* p =
                reinterpret_cast<const unsigned char*>(bytes.data()) + start + y * bytesPerLine + x * 4;
            uint32_t v =
                byteOrder == 0
                    ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                    : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
            uint8_t rgba[4] = {0, 0, 0, 255};
            for (int c = 0; c < 3; ++c) {
                uint32_t m = masks[c];
                if (!m) continue;
                int shift = 0;
                while (!((m >> shift) & 1))
                    ++shift;
                rgba[c] = uint8_t((v & m) >> shift);
            }
            std::memcpy(screen.row(int(y)) + x, rgba, 4);
        }
    }
    return screen;
}

engine::Surface readPng(const std::string& path) {
    engine::Image image;
    if (!image.initWithFile(path)) return {};
    return image.takeSurface();
}

// Where the game runs: a window of WINDOW_SIZE on a private Xvfb screen, located by xdotool.
struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
};

class WindowUnderXvfb : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* data = std::getenv("QUARN_DATA_DIR");
        if (!data || !std::filesystem::exists(std::string(data) + "/levels"))
            GTEST_SKIP() << "no game data built at " << (data ? data : "(QUARN_DATA_DIR unset)");
        _data = data;
        auto xvfb = findProgram("Xvfb");
        auto xdotool = findProgram("xdotool");
        if (!xvfb || !xdotool) GTEST_SKIP() << "needs Xvfb and xdotool (scripts/install-deps installs them)";
        _xdotool = *xdotool;
        ASSERT_TRUE(_startXvfb(*xvfb)) << readFile(_dir.file("xvfb.err"));
    }

    // -displayfd: the server takes a free display number itself and writes it once it accepts clients.
    bool _startXvfb(const std::string& program) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        std::filesystem::create_directories(_dir.file("fb"));
        bool started = _xvfb.start({program, "-displayfd", "3", "-screen", "0",
                                    std::to_string(SCREEN_W) + "x" + std::to_string(SCREEN_H) + "x24",
                                    "-fbdir", _dir.file("fb"), "-nolisten", "tcp", "-noreset"},
                                   {}, _dir.file("xvfb.out"), _dir.file("xvfb.err"), fds[1]);
        close(fds[1]);
        std::string number;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(START_LIMIT);
        while (started && number.find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buffer[16];
            ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            number.append(buffer, size_t(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) return false;
        _display = ":" + number.substr(0, number.find('\n'));
        return true;
    }

    // Under the sanitizers the window run still checks every access, but not leaks: the display
    // stack (D-Bus, the GL driver it loads and unloads) keeps a few blocks for good at exit. The
    // headless run of the same screens checks the game's own memory.
    std::map<std::string, std::string> windowEnv() const {
        const char* asan = std::getenv("ASAN_OPTIONS");
        return {
            {"DISPLAY", _display},
            {"SDL_AUDIODRIVER", "dummy"},
            {"ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0"}};
    }

    // Runs xdotool with a time limit; its standard output, or nothing when it failed.
    std::optional<std::string> xdotool(const std::vector<std::string>& args) {
        Child tool;
        std::vector<std::string> argv{_xdotool};
        argv.insert(argv.end(), args.begin(), args.end());
        if (!tool.start(argv, windowEnv(), _dir.file("xdotool.out"), _dir.file("xdotool.err")))
            return std::nullopt;
        std::optional<int> status = tool.wait(TOOL_LIMIT);
        if (status != 0) return std::nullopt;
        return readFile(_dir.file("xdotool.out"));
    }

    std::optional<WindowPlace> findWindow() {
        std::optional<std::string> ids = xdotool({"search", "--name", "^Quarn$"});
        if (!ids || ids->empty()) return std::nullopt;
        std::optional<std::string> shell =
            xdotool({"getwindowgeometry", "--shell", ids->substr(0, ids->find('\n'))});
        if (!shell) return std::nullopt;
        std::map<std::string, int> values;
        std::istringstream lines(*shell);
        for (std::string line; std::getline(lines, line);)
            if (auto eq = line.find('='); eq != std::string::npos)
                values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
        return WindowPlace{values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
    }

    std::optional<engine::Surface> screen() const { return readXvfbScreen(_dir.file("fb/Xvfb_screen0")); }

    // Pixels of the window's part of the X screen that differ from `picture` (a frame of the
    // window's size) inside `box` (canvas pixels), or everywhere when no box is given.
    int differences(const engine::Surface& xscreen, const engine::Surface& picture,
                    std::optional<Box> box = std::nullopt) const {
        int x0 = 0, y0 = 0, x1 = picture.getWidth(), y1 = picture.getHeight();
        if (box) {
            x0 = _offsetX + box->x * _scale;
            x1 = x0 + box->w * _scale;
            y0 = _offsetY + (CANVAS_H - box->y - box->h) * _scale;
            y1 = y0 + box->h * _scale;
        }
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                int sx = _window.x + x, sy = _window.y + y;
                if (sx < 0 || sy < 0 || sx >= xscreen.getWidth() || sy >= xscreen.getHeight() ||
                    rgbAt(xscreen, sx, sy) != rgbAt(picture, x, y))
                    ++count;
            }
        return count;
    }

    // The window shows `picture` in each of the boxes.
    bool showsIn(const engine::Surface& picture, const std::vector<Box>& boxes) {
        std::optional<engine::Surface> xscreen = screen();
        return xscreen && std::all_of(boxes.begin(), boxes.end(),
                                      [&](const Box& b) { return differences(*xscreen, picture, b) == 0; });
    }

    // What went wrong, for a failed wait: whether the game still runs, what differs, its log.
    std::string explain(Child& game, const engine::Surface& picture, const std::vector<Box>& boxes) {
        std::string text = game.wait(0) ? "the game ended; " : "";
        std::optional<engine::Surface> xscreen = screen();
        if (!xscreen) return text + "no X screen to read";
        text += "window at " + std::to_string(_window.x) + "," + std::to_string(_window.y) +
                ", differing pixels:";
        for (const Box& b : boxes)
            text += " " + std::to_string(differences(*xscreen, picture, b));
        if (boxes.empty()) text += " " + std::to_string(differences(*xscreen, picture));
        // QUARN_KEEP_FAILED_SCREEN=FILE keeps the X screen of a failed wait as PNG.
        if (const char* keep = std::getenv("QUARN_KEEP_FAILED_SCREEN"))
            engine::Image::savePng(*xscreen, keep);
        return text + "\n" + readFile(_dir.file("game.err"));
    }

    // A real pointer move and left click on the centre of a canvas pixel of the window.
    bool click(int canvasX, int canvasY) {
        int x = _window.x + _offsetX + canvasX * _scale + _scale / 2;
        int y = _window.y + _offsetY + (CANVAS_H - 1 - canvasY) * _scale + _scale / 2;
        return xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}).has_value();
    }

    TempDir _dir;
    std::string _data, _xdotool, _display;
    Child _xvfb;
    WindowPlace _window;
    // The canvas in the window: the largest whole scale that fits, centred.
    int _scale = std::min(WINDOW_W / CANVAS_W, WINDOW_H / CANVAS_H);
    int _offsetX = (WINDOW_W - CANVAS_W * _scale) / 2, _offsetY = (WINDOW_H - CANVAS_H * _scale) / 2;
};

TEST_F(WindowUnderXvfb, ShowsTheHeadlessPicturesAndTakesClicksAsTaps) {
    // The same moments headless: the main menu, the first lesson, and its pause popup, which stands
    // still and covers everything below it. Textures load on a worker thread while frames run as
    // fast as they can, so a loaded machine needs many frames before the main menu is in.
    const std::string script = "wait 20\nscreen " + _dir.file("menu.png") + "\ntap " +
                               std::to_string(PLAY_X) + " " + std::to_string(PLAY_Y) + "\nwait 1.5\nscreen " +
                               _dir.file("level.png") + "\ntap " + std::to_string(MENU_X) + " " +
                               std::to_string(MENU_Y) + "\nwait 1.5\nscreen " + _dir.file("pause.png") +
                               "\nshot " + _dir.file("pause_canvas.png") + "\n";
    writeFile(_dir.file("script.txt"), script);
    {
        Child headless;
        ASSERT_TRUE(headless.start({QUARN_BINARY, "--data", _data, "--save-dir", _dir.file("headless-save"),
                                    "--lang", "en", "-r", WINDOW_SIZE, "--script", _dir.file("script.txt")},
                                   {}, _dir.file("headless.out"), _dir.file("headless.err")));
        std::optional<int> status = headless.wait(SCREEN_LIMIT);
        ASSERT_EQ(status, 0) << readFile(_dir.file("headless.err"));
    }
    const engine::Surface menu = readPng(_dir.file("menu.png")), level = readPng(_dir.file("level.png"));
    const engine::Surface pause = readPng(_dir.file("pause.png")),
                          canvas = readPng(_dir.file("pause_canvas.png"));
    ASSERT_EQ(pause.getWidth(), WINDOW_W);
    ASSERT_EQ(pause.getHeight(), WINDOW_H);
    ASSERT_EQ(canvas.getWidth(), CANVAS_W);
    ASSERT_EQ(canvas.getHeight(), CANVAS_H);

    Child game;
    const std::string save = _dir.file("save"), windowShot = _dir.file("window.png");
    ASSERT_TRUE(game.start({QUARN_BINARY, "--data", _data, "--save-dir", save, "--lang", "en", "-r",
                            WINDOW_SIZE, "--screenshot", windowShot},
                           windowEnv(), _dir.file("game.out"), _dir.file("game.err")));
    std::optional<WindowPlace> place;
    eventually(SCREEN_LIMIT, [&] { return game.wait(0).has_value() || (place = findWindow()).has_value(); });
    ASSERT_TRUE(place) << "no window: " << readFile(_dir.file("game.err"));
    _window = *place;
    ASSERT_EQ(_window.width, WINDOW_W);
    ASSERT_EQ(_window.height, WINDOW_H);

    // The main menu has slid in when its still parts look as they do headless.
    const std::vector<Box> menuParts(std::begin(MENU_STILL_PARTS), std::end(MENU_STILL_PARTS));
    ASSERT_TRUE(eventually(SCREEN_LIMIT, [&] { return game.wait(0) || showsIn(menu, menuParts); }) &&
                showsIn(menu, menuParts))
        << "the window never showed the main menu: " << explain(game, menu, menuParts);

    // A click on play starts the first lesson (the top-left buttons of a level come in)...
    ASSERT_TRUE(click(PLAY_X, PLAY_Y));
    ASSERT_TRUE(eventually(SCREEN_LIMIT, [&] { return game.wait(0) || showsIn(level, {LEVEL_TOP_LEFT}); }) &&
                showsIn(level, {LEVEL_TOP_LEFT}))
        << "the click on play started no level: " << explain(game, level, {LEVEL_TOP_LEFT});
    // ...and a click on its menu button pauses it: from then on the window shows exactly the
    // headless frame.
    ASSERT_TRUE(click(MENU_X, MENU_Y));
    auto showsPause = [&] {
        std::optional<engine::Surface> xscreen = screen();
        return xscreen && differences(*xscreen, pause) == 0;
    };
    EXPECT_TRUE(eventually(SCREEN_LIMIT, [&] { return game.wait(0) || showsPause(); }) && showsPause())
        << "the window does not show the headless pause popup: " << explain(game, pause, {});

    // Each canvas pixel is a whole 3 x 3 block of the window's picture, at (8, 32).
    std::optional<engine::Surface> xscreen = screen();
    ASSERT_TRUE(xscreen);
    int blocks = 0;
    for (int cy = 0; cy < CANVAS_H; ++cy)
        for (int cx = 0; cx < CANVAS_W; ++cx)
            for (int i = 0; i < _scale * _scale; ++i) {
                int x = _window.x + _offsetX + cx * _scale + i % _scale;
                int y = _window.y + _offsetY + cy * _scale + i / _scale;
                if (rgbAt(*xscreen, x, y) != rgbAt(canvas, cx, cy)) {
                    ++blocks;
                    break;
                }
            }
    EXPECT_EQ(blocks, 0) << "canvas pixels not shown as whole blocks";

    // Quitting (the window manager's close, here a termination signal SDL turns into a quit)
    // writes the host's own capture of the window: the same frame again.
    game.signal(SIGTERM);
    std::optional<int> status = game.wait(EXIT_LIMIT);
    ASSERT_TRUE(status) << "the game did not quit";
    EXPECT_EQ(*status, 0) << readFile(_dir.file("game.err"));
    const engine::Surface captured = readPng(windowShot);
    ASSERT_EQ(captured.getWidth(), WINDOW_W);
    ASSERT_EQ(captured.getHeight(), WINDOW_H);
    int capturedDifferences = 0;
    for (int y = 0; y < WINDOW_H; ++y)
        for (int x = 0; x < WINDOW_W; ++x)
            capturedDifferences += rgbAt(captured, x, y) != rgbAt(pause, x, y);
    EXPECT_EQ(capturedDifferences, 0);

    // The level the click started is the first lesson, as the analytics log has it.
    EXPECT_NE(
        readFile(save + "/analytics_gameanalytics.jsonl")
            .find(R"("status":"start","progression01":"level","progression02":"000","progression03":"000")"),
        std::string::npos);
}

// F11 asks the window manager for the whole screen and back; the game lays its canvas out again at the
// new size each time. Needs a window manager on the Xvfb screen (Debian's evilwm, which
// scripts/install-deps installs): without one X has nobody to grant a full-screen window.
TEST_F(WindowUnderXvfb, F11TogglesFullScreen) {
    auto wm = findProgram("evilwm");
    if (!wm) GTEST_SKIP() << "needs evilwm (scripts/install-deps installs it)";
    Child manager;
    // Its title font is any the server has: a bare Xvfb has few.
    ASSERT_TRUE(manager.start({*wm, "-fn", "cursor"}, windowEnv(), _dir.file("wm.out"), _dir.file("wm.err")));

    Child game;
    ASSERT_TRUE(game.start(
        {QUARN_BINARY, "--data", _data, "--save-dir", _dir.file("save"), "--lang", "en", "-r", WINDOW_SIZE},
        windowEnv(), _dir.file("game.out"), _dir.file("game.err")));
    std::optional<WindowPlace> place;
    eventually(SCREEN_LIMIT, [&] { return game.wait(0).has_value() || (place = findWindow()).has_value(); });
    ASSERT_TRUE(place) << "no window: " << readFile(_dir.file("game.err"));
    ASSERT_EQ(place->width, WINDOW_W);
    std::optional<std::string> ids = xdotool({"search", "--name", "^Quarn$"});
    ASSERT_TRUE(ids && !ids->empty());
    const std::string id = ids->substr(0, ids->find('\n'));

    auto pressF11 = [&] { return xdotool({"windowfocus", "--sync", id, "key", "F11"}).has_value(); };
    auto sized = [&](int width, int height) {
        return eventually(SCREEN_LIMIT, [&] {
            std::optional<WindowPlace> now = findWindow();
            return game.wait(0).has_value() || (now && now->width == width && now->height == height);
        });
    };
    ASSERT_TRUE(pressF11());
    ASSERT_TRUE(sized(SCREEN_W, SCREEN_H))
        << "F11 did not fill the screen: " << readFile(_dir.file("game.err"));
    EXPECT_TRUE(eventually(
        SCREEN_LIMIT,
        [&] { return readFile(_dir.file("game.err")).find("Screen: 600x800") != std::string::npos; }))
        << "the game never laid out for the whole screen: " << readFile(_dir.file("game.err"));
    ASSERT_TRUE(pressF11());
    ASSERT_TRUE(sized(WINDOW_W, WINDOW_H)) << "a second F11 did not give the window back";
    EXPECT_FALSE(game.wait(0)) << "the game ended: " << readFile(_dir.file("game.err"));
}

// Without a window manager nobody grants full screen: the window keeps its size, and the game draws
// at that size, as before F11, not at the size of the screen it asked for.
TEST_F(WindowUnderXvfb, F11WithoutAWindowManagerKeepsDrawingAtTheWindowsSize) {
    Child game;
    ASSERT_TRUE(game.start(
        {QUARN_BINARY, "--data", _data, "--save-dir", _dir.file("save"), "--lang", "en", "-r", WINDOW_SIZE},
        windowEnv(), _dir.file("game.out"), _dir.file("game.err")));
    std::optional<WindowPlace> place;
    eventually(SCREEN_LIMIT, [&] { return game.wait(0).has_value() || (place = findWindow()).has_value(); });
    ASSERT_TRUE(place) << "no window: " << readFile(_dir.file("game.err"));
    _window = *place;
    std::optional<std::string> ids = xdotool({"search", "--name", "^Quarn$"});
    ASSERT_TRUE(ids && !ids->empty());
    const std::string id = ids->substr(0, ids->find('\n'));
    // The window's own frame, cut out of the X screen.
    auto cut = [&](const engine::Surface& xscreen) {
        engine::Surface frame(WINDOW_W, WINDOW_H);
        for (int y = 0; y < WINDOW_H; ++y)
            for (int x = 0; x < WINDOW_W; ++x)
                frame.setPixel(x, y, xscreen.getPixel(_window.x + x, _window.y + y));
        return frame;
    };
    // The menu in place first: its still parts the same in two looks a moment apart.
    const std::vector<Box> menuParts(std::begin(MENU_STILL_PARTS), std::end(MENU_STILL_PARTS));
    std::optional<engine::Surface> frame;
    const bool settled = eventually(SCREEN_LIMIT, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::optional<engine::Surface> now = screen();
        if (!now) return false;
        engine::Surface next = cut(*now);
        const bool same = frame && showsIn(*frame, menuParts) && showsIn(next, menuParts);
        frame = next;
        return same && readFile(_dir.file("game.err")).find("Screen:") != std::string::npos;
    });
    ASSERT_TRUE(settled && frame) << "the menu never settled: " << readFile(_dir.file("game.err"));
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", id, "key", "F11"}).has_value());
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    std::optional<WindowPlace> after = findWindow();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->width, WINDOW_W);
    EXPECT_EQ(after->height, WINDOW_H);
    EXPECT_TRUE(showsIn(*frame, menuParts)) << "the canvas moved: " << explain(game, *frame, menuParts);
    EXPECT_FALSE(game.wait(0)) << "the game ended: " << readFile(_dir.file("game.err"));
}

// The developer tools in the window: each key opens its tool over the canvas. The tools' titles
// stand above the canvas (the window's top rows outside it), where the window must show the very
// title pixels of a headless run with the same tool open; the log stands below the canvas; the
// capture key writes its three files.
TEST_F(WindowUnderXvfb, DeveloperToolsOpenWithTheirKeys) {
    constexpr uint32_t TITLE = 0xFFu | (213u << 8);              // (255, 213, 0) in rgbAt's order
    constexpr uint32_t TEXT = 230u | (230u << 8) | (230u << 16); // (230, 230, 230)
    const int top = _offsetY - 6;                                // rows above the canvas, with a margin
    struct Case {
        const char* key;
        bool titleOnTop; // else: the on-screen log, below the canvas
        int titleWidth;  // window pixels of the title that never change
    };
    // The profiler's title goes on with the frame time: only "PROFILER" is compared.
    const Case cases[] = {{"F1", true, WINDOW_W}, {"F2", true, WINDOW_W}, {"F3", true, WINDOW_W},
                          {"F4", true, 100},      {"F5", true, WINDOW_W}, {"F7", true, WINDOW_W},
                          {"F8", false, WINDOW_W}};
    std::string script = "wait 20\n";
    for (const Case& c : cases)
        script += std::string("dev ") + c.key + "\nframes 2\nscreen " +
                  _dir.file(std::string(c.key) + ".png") + "\ndev " + c.key + "\n";
    writeFile(_dir.file("script.txt"), script);
    {
        Child headless;
        ASSERT_TRUE(
            headless.start({QUARN_BINARY, "--dev", "--data", _data, "--save-dir", _dir.file("headless-save"),
                            "--lang", "en", "-r", WINDOW_SIZE, "--script", _dir.file("script.txt")},
                           {}, _dir.file("headless.out"), _dir.file("headless.err")));
        ASSERT_EQ(headless.wait(SCREEN_LIMIT), 0) << readFile(_dir.file("headless.err"));
    }
    Child game;
    const std::string save = _dir.file("save");
    ASSERT_TRUE(game.start(
        {QUARN_BINARY, "--dev", "--data", _data, "--save-dir", save, "--lang", "en", "-r", WINDOW_SIZE},
        windowEnv(), _dir.file("game.out"), _dir.file("game.err")));
    std::optional<WindowPlace> place;
    eventually(SCREEN_LIMIT, [&] { return game.wait(0).has_value() || (place = findWindow()).has_value(); });
    ASSERT_TRUE(place) << "no window: " << readFile(_dir.file("game.err"));
    _window = *place;
    std::optional<std::string> ids = xdotool({"search", "--name", "^Quarn$"});
    ASSERT_TRUE(ids && !ids->empty());
    const std::string id = ids->substr(0, ids->find('\n'));
    // Let the start finish (the fonts load with the contents) before the first key.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    auto press = [&](const char* key) {
        return xdotool({"windowfocus", "--sync", id, "key", "--clearmodifiers", key}).has_value();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const engine::Surface headless = readPng(_dir.file(std::string(c.key) + ".png"));
        ASSERT_EQ(headless.getWidth(), WINDOW_W);
        ASSERT_TRUE(press(c.key));
        int expected = 0;
        auto titleShows = [&] {
            std::optional<engine::Surface> xscreen = screen();
            if (!xscreen) return false;
            int same = 0, total = 0;
            expected = 0;
            for (int y = 0; y < WINDOW_H; ++y) {
                const bool band = c.titleOnTop ? y < top : y >= _offsetY + CANVAS_H * _scale + 2;
                if (!band) continue;
                for (int x = 0; x < c.titleWidth; ++x) {
                    const uint32_t want = rgbAt(headless, x, y);
                    if (want != (c.titleOnTop ? TITLE : TEXT)) continue;
                    ++total;
                    same += rgbAt(*xscreen, _window.x + x, _window.y + y) == want;
                }
            }
            expected = total;
            // The log's newest line may differ between the two runs; most of its pixels do not.
            return total >= 20 && (c.titleOnTop ? same == total : same * 2 >= total);
        };
        EXPECT_TRUE(eventually(SCREEN_LIMIT, [&] { return game.wait(0) || titleShows(); }) && titleShows())
            << "the window does not show the tool (" << expected
            << " title pixels headless): " << explain(game, headless, {});
        ASSERT_TRUE(press(c.key));
    }

    // The capture key: canvas, window and scene in a time-stamped folder of the save directory.
    ASSERT_TRUE(press("F6"));
    std::string folder;
    eventually(SCREEN_LIMIT, [&] {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(save + "/captures", ec))
            if (std::filesystem::exists(entry.path() / "scene.json")) folder = entry.path().string();
        return !folder.empty();
    });
    ASSERT_FALSE(folder.empty()) << readFile(_dir.file("game.err"));
    EXPECT_EQ(readPng(folder + "/window.png").getWidth(), WINDOW_W);
    EXPECT_EQ(readPng(folder + "/canvas.png").getWidth(), CANVAS_W);
    game.signal(SIGTERM);
    EXPECT_EQ(game.wait(EXIT_LIMIT), 0) << readFile(_dir.file("game.err"));
}

} // namespace
} // namespace e2e
