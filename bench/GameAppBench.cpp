// The real application on a headless view, as `quarn --headless` runs it: the desktop platform side,
// the SDK stand-ins, every service and the game mode. Times the start-up to an interactive main
// menu and whole frames (the director's main loop: every service's update, the canvas render and
// the headless present, which keeps the frame) of the main menu, a level choosing a position on
// 16-letter strands, and the win screen with its full fountain.
#include "bench/AllocationCounter.h"
#include "bench/GameData.h"
#include "game/canvas/PixelRenderer.h"
#include "game/particles/Particles.h"
#include "game/play/GMGame.h"
#include "game/puzzle/PackDef.h"
#include "game/ui/UI.h"
#include "main/GameHost.h"
#include "platform/headless/HeadlessView.h"
#include "platform/script/DirectorScriptHost.h"
#include "platform/script/ScriptRunner.h"

#include "kvlib/data/kvRandom.h"
#include "kvlib/ui/actions/kvNodeUtils.h"
#include "kvlib/ui/kvUILayoutableMenu.h"

#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/app/GLViewFactory.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Clock.h"
#include "engine/io/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/render/FontAtlasCache.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

constexpr float FRAME = static_cast<float>(platform::HeadlessView::FRAME_TIME);
// Start-up gives up after this many frames (a minute of game time).
constexpr int MAX_START_FRAMES = 3600;
constexpr const char* STRAND = "TTAGGCATACGCCAGC";
constexpr const char* OTHER_STRAND = "TTAGGCTAACGCCAGC";

engine::Node* FindNamed(engine::Node* node, const std::string& name) {
    if (!node) return nullptr;
    if (node->getName() == name) return node;
    for (engine::Node* child : node->getChildren())
        if (engine::Node* found = FindNamed(child, name)) return found;
    return nullptr;
}

// Visible in the canvas tree (whose root the canvas draws into its texture, hidden in the scene).
bool ShownInCanvas(engine::Node* node) {
    PixelRenderer* canvas = PixelRenderer::Get();
    if (!node || !canvas) return false;
    for (engine::Node* n = node; n; n = n->getParent()) {
        if (n == canvas->GetMain()) return true;
        if (!n->isVisible()) return false;
    }
    return false;
}

// One run of the program from a fresh save directory, set up as the host sets it up.
class HeadlessGame {
  public:
    HeadlessGame() {
        // The loader appends to the global pack table: each run in this process starts it empty.
        PackDefs::Packs.clear();
        _saveDir = (std::filesystem::temp_directory_path() /
                    ("quarn-bench-" + std::to_string(getpid()) + "-" + std::to_string(++_runs)))
                       .string();
    }
    ~HeadlessGame() {
        engine::Director* director = engine::Director::getInstance();
        director->reset();
        director->setOpenGLView(nullptr);
        engine::AudioEngine::getInstance()->stopAll();
        _hosted.application.reset();
        engine::setGLViewFactory(nullptr);
        _view.reset();
        engine::EventDispatcher::getDefault()->reset();
        engine::SpriteFrameCache::getInstance().reset();
        engine::FontAtlasCache::getInstance().reset();
        engine::TextureCache::getInstance().reset();
        engine::TextureCache::getInstance().setPathResolver({});
        engine::FileUtils::reset();
        engine::AudioEngine::reset();
        engine::AutoreleasePool::getInstance().drain();
        PackDefs::Packs.clear();
        std::error_code ec;
        std::filesystem::remove_all(_saveDir, ec);
    }
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // Files, audio, view and the application launched; false when the data is missing.
    bool Launch() {
        const std::string data = bench::FindGameData();
        if (data.empty()) return false;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setResourceRoot(std::filesystem::absolute(data).lexically_normal().string());
        if (!files->createDirectory(_saveDir)) return false;
        files->setWritablePath(_saveDir);
        engine::TextureCache& textures = engine::TextureCache::getInstance();
        textures.setPathResolver([](const std::string& path) {
            return engine::FileUtils::getInstance()->fullPathForFilename(path);
        });
        textures.setFileReader([](const std::string& fullPath) {
            return engine::FileUtils::getInstance()->getDataFromFile(fullPath);
        });
        engine::AudioEngine::getInstance()->setBackendKind(engine::AudioEngine::BackendKind::SILENT);
        engine::setGLViewFactory([this](const std::string& name, engine::Size size) -> engine::GLView* {
            if (!_view) _view = std::make_unique<platform::HeadlessView>(name, size);
            return _view.get();
        });
        _hosted = createGameApplication("");
        if (!_hosted.application || !_hosted.application->applicationDidFinishLaunching() || !_view)
            return false;
        engine::Director::getInstance()->setOpenGLView(_view.get());
        return true;
    }

    void Frame() {
        engine::Director::getInstance()->mainLoop(FRAME);
        engine::AudioEngine::getInstance()->update(FRAME);
        ++_frames;
    }

    // The main menu is up and its play button takes taps.
    bool MainMenuReady() const {
        UI* ui = UI::Get();
        if (!ui || ui->GetUIMode() != UI_MODE_MAIN_MENU || !ui->GetPlayMenu() ||
            !ui->GetPlayMenu()->isEnabled())
            return false;
        return PixelRenderer::Get() && ShownInCanvas(FindNamed(PixelRenderer::Get()->GetMain(), "play"));
    }

    // Frames until the main menu is ready; the frame count, or -1 when it never comes.
    int FramesToMainMenu() {
        while (!MainMenuReady()) {
            if (_frames >= MAX_START_FRAMES) return -1;
            Frame();
        }
        return _frames;
    }

    // Runs a script through the host's own runner (real taps on the canvas).
    bool RunScript(const char* source) {
        platform::DirectorScriptHost host(*_view, _hosted, [this] {
            Frame();
            return !engine::Director::getInstance()->isEnded();
        });
        platform::ScriptRunner runner(host);
        return runner.run(platform::parseScript(source)).exitCode == 0;
    }

    // A tap on the play button where it is now (it may still be sliding in).
    bool TapPlay() {
        PixelRenderer* canvas = PixelRenderer::Get();
        engine::Node* play = canvas ? FindNamed(canvas->GetMain(), "play") : nullptr;
        if (!play) return false;
        const engine::Rect box = kvNodeUtils::GetWorldBoundingBox(play);
        const std::string script =
            "tap " + std::to_string(box.getMidX()) + " " + std::to_string(box.getMidY()) + "\nframes 2\n";
        return RunScript(script.c_str());
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            Frame();
    }

  private:
    static inline int _runs = 0;
    std::string _saveDir;
    std::unique_ptr<platform::HeadlessView> _view;
    platform::HostedApplication _hosted;
    int _frames = 0;
};

// Launch to the frame where the main menu's play button takes taps: wall-clock time, with the
// frames it took (game time at 60 frames a second). A tap on the button then starts the first
// lesson (a fresh save), which proves the menu was interactive.
void GameStartToMainMenu(benchmark::State& state) {
    int frames = 0;
    for (auto _ : state) {
        const double start = engine::Clock::monotonicSeconds();
        auto game = std::make_unique<HeadlessGame>();
        if (!game->Launch()) {
            state.SkipWithError("game data not built (QUARN_DATA_DIR or build/data)");
            return;
        }
        frames = game->FramesToMainMenu();
        const double elapsed = engine::Clock::monotonicSeconds() - start;
        state.SetIterationTime(elapsed);
        if (frames < 0) {
            state.SkipWithError("the main menu never became interactive");
            return;
        }
        if (!game->TapPlay() || UI::Get()->GetUIMode() != UI_MODE_CHOOSE_MUTATION) {
            state.SkipWithError("the play button did not start the first lesson");
            return;
        }
        game.reset();
    }
    state.counters["frames_to_menu"] = frames;
    state.counters["game_seconds"] = frames * FRAME;
}
BENCHMARK(GameStartToMainMenu)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Steady frames of the whole program, with the heap allocations they make; `between` runs untimed
// after every `every` frames.
void TimeFrames(benchmark::State& state, HeadlessGame& game, int every = 0,
                const std::function<void()>& between = {}) {
    engine::AutoreleasePool::getInstance().drain();
    const uint64_t before = bench::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        game.Frame();
        if (++frames % (every > 0 ? every : 1) == 0 && between) {
            state.PauseTiming();
            between();
            state.ResumeTiming();
        }
    }
    bench::ReportAllocations(state, before, frames);
}

bool StartToMainMenu(benchmark::State& state, HeadlessGame& game) {
    if (!game.Launch()) {
        state.SkipWithError("game data not built (QUARN_DATA_DIR or build/data)");
        return false;
    }
    if (game.FramesToMainMenu() < 0) {
        state.SkipWithError("the main menu never became interactive");
        return false;
    }
    return true;
}

// The main menu as it stays on screen: the title, the 32-letter helix turning, the buttons.
void AppFrameMainMenu(benchmark::State& state) {
    HeadlessGame game;
    if (!StartToMainMenu(state, game)) return;
    game.Frames(240); // the menu's entrance moves are over, the helix turned through its rows
    TimeFrames(state, game);
}
BENCHMARK(AppFrameMainMenu)->Unit(benchmark::kMicrosecond);

// A level of its own pack (the shipped ones have at most 13 letters), loaded as the level selection
// loads one.
bool PlayBenchLevel(benchmark::State& state, const char* left, const char* right) {
    PackDef pack;
    pack.name = "bench";
    LevelDef level;
    level.left = StringToDNA(left);
    level.right = StringToDNA(right);
    level.id = "bench";
    pack.levels.push_back(level);
    PackDefs::Packs.push_back(pack);
    GMGame* mode = GMGame::Get();
    if (!mode) {
        state.SkipWithError("no game mode");
        return false;
    }
    mode->Play(static_cast<int32_t>(PackDefs::Packs.size() - 1), 0);
    return true;
}

// A level choosing a position: two 16-letter strands turning, the inversion's selection and the
// position controls.
void AppFrameLevelPosition(benchmark::State& state) {
    HeadlessGame game;
    if (!StartToMainMenu(state, game) || !PlayBenchLevel(state, STRAND, OTHER_STRAND)) return;
    game.Frames(60);
    UI::Get()->_MutationTapped(Mutation::INV);
    game.Frames(240);
    if (UI::Get()->GetUIMode() != UI_MODE_CHOOSE_POSITION) {
        state.SkipWithError("the level is not choosing a position");
        return;
    }
    TimeFrames(state, game);
}
BENCHMARK(AppFrameLevelPosition)->Unit(benchmark::kMicrosecond);

// The win screen: the level is won at once, the strands spin at win speed, the win popup is open
// and all 1,200 beads are in flight.
void AppFrameWin(benchmark::State& state) {
    HeadlessGame game;
    if (!StartToMainMenu(state, game) || !PlayBenchLevel(state, STRAND, STRAND)) return;
    kvRandom::Global.Seed(42);
    game.Frames(3 * 60); // the win, every bead started, the popup after its delay
    Particles* particles = nullptr;
    for (kvManager* manager : GMGame::Get()->GetManagers())
        if (auto* found = dynamic_cast<Particles*>(manager)) particles = found;
    if (UI::Get()->GetUIMode() != UI_MODE_WON || !GMGame::Get()->GetEndPopup() || !particles ||
        particles->GetParticles().size() != static_cast<size_t>(Particles::COUNT)) {
        state.SkipWithError("the win screen is not up with its full fountain");
        return;
    }
    // Beads leave the canvas within about a second: spread them over it every 30 frames.
    auto spread = [&] {
        int i = 0;
        for (const Particle& p : particles->GetParticles()) {
            p.sprite->setPosition(static_cast<float>(i % 120), static_cast<float>((i * 7) % 180));
            ++i;
        }
    };
    spread();
    game.Frames(10);
    TimeFrames(state, game, 30, spread);
}
BENCHMARK(AppFrameWin)->Unit(benchmark::kMicrosecond);

} // namespace
