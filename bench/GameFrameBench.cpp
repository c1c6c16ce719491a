// Whole canvas frames of the game's own pieces: the strand views of a level and the win fountain,
// each with its update, the touch routing walk, the snap and the canvas render. Also reports the
// heap allocations per steady frame (expected 0).
#include "bench/AllocationCounter.h"
#include "bench/GameData.h"
#include "game/canvas/PixelRenderer.h"
#include "game/dna/DNANode.h"
#include "game/particles/Particles.h"

#include "kvlib/data/kvRandom.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/render/FontAtlasCache.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr float DT = 1.0f / 60;
constexpr const char* STRAND = "TTAGGCATACGCCAGC";

// A pixel renderer on its own scene with the game's sheet and font loaded.
class GameCanvas {
  public:
    bool Open() {
        const std::string dir = bench::FindGameData();
        if (dir.empty()) return false;
        engine::TextureCache::getInstance().setPathResolver([dir](const std::string& path) -> std::string {
            if (std::filesystem::is_regular_file(path)) return path;
            const std::string full = dir + "/" + path;
            return std::filesystem::is_regular_file(full) ? full : std::string();
        });
        if (!engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("1_0.plist")) return false;
        _scene = engine::Scene::create();
        _scene->onEnter();
        _renderer = std::make_unique<PixelRenderer>(_scene.get());
        _renderer->Install();
        return true;
    }
    ~GameCanvas() {
        _renderer.reset();
        if (_scene) _scene->onExit();
        _scene.reset();
        engine::AutoreleasePool::getInstance().drain();
        engine::SpriteFrameCache::getInstance().reset();
        engine::FontAtlasCache::getInstance().reset();
        engine::TextureCache::getInstance().reset();
        engine::TextureCache::getInstance().setPathResolver({});
    }
    // What the application does each frame, less the input pump and the presentation.
    void Frame(Particles* particles = nullptr) {
        engine::Scheduler::getDefault()->update(DT);
        _renderer->Update(DT);
        if (particles) particles->Update(DT);
        _renderer->PostUpdate(DT);
    }
    PixelRenderer& Renderer() { return *_renderer; }

  private:
    engine::RefPtr<engine::Scene> _scene;
    std::unique_ptr<PixelRenderer> _renderer;
};

struct Strands {
    DNANode* player;
    DNANode* target;
};

// The player's and the target's 16-letter strands where a level puts them, turning.
Strands AddTurningStrands(GameCanvas& canvas) {
    DNANode* player = DNANode::create(StringToDNA(STRAND), DNA_LETTERS_RIGHT);
    DNANode* target = DNANode::create(StringToDNA(STRAND), DNA_LETTERS_LEFT);
    player->setPosition(20, 52);
    target->setPosition(108, 52);
    canvas.Renderer().addChild(player, 0);
    canvas.Renderer().addChild(target, 0);
    player->Animate(DNA_ANIM_TURNING, 0);
    target->Animate(DNA_ANIM_TURNING, 0);
    return {player, target};
}

// A level in the choose-a-position mode: two turning 16-letter strands and a selection.
void GameFrameStrands(benchmark::State& state) {
    GameCanvas canvas;
    if (!canvas.Open()) {
        state.SkipWithError("game data not built (QUARN_DATA_DIR or build/data)");
        return;
    }
    auto [player, target] = AddTurningStrands(canvas);
    player->SetSelection(5, Mutation::INV);
    for (int i = 0; i < 240; ++i)
        canvas.Frame(); // every row turning, every line created
    engine::AutoreleasePool::getInstance().drain();

    const uint64_t before = bench::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        canvas.Frame();
        ++frames;
        benchmark::DoNotOptimize(canvas.Renderer().GetCanvas()->getSurface().data());
    }
    bench::ReportAllocations(state, before, frames);
}
BENCHMARK(GameFrameStrands)->Unit(benchmark::kMicrosecond);

// The win screen: both strands turning fast and all 1,200 beads on the canvas.
void GameFrameParticles(benchmark::State& state) {
    GameCanvas canvas;
    if (!canvas.Open()) {
        state.SkipWithError("game data not built (QUARN_DATA_DIR or build/data)");
        return;
    }
    auto [player, target] = AddTurningStrands(canvas);
    player->SetSpeed(4);
    target->SetSpeed(4);
    Particles particles;
    particles.Install();
    kvRandom::Global.Seed(42);
    particles.Start();
    particles.Update(2.0f); // every bead started
    // Spread the beads over the canvas so each frame draws all of them; they then drift up slowly.
    auto spread = [&] {
        int i = 0;
        for (const Particle& p : particles.GetParticles()) {
            p.sprite->setPosition(static_cast<float>(i % 120), static_cast<float>((i * 7) % 180));
            ++i;
        }
    };
    spread();
    for (int i = 0; i < 10; ++i)
        canvas.Frame(&particles);
    engine::AutoreleasePool::getInstance().drain();

    const uint64_t before = bench::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        canvas.Frame(&particles);
        // At up to 210 px/s beads would leave within a second: bring them back every 30 frames.
        if (++frames % 30 == 0) {
            state.PauseTiming();
            spread();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(canvas.Renderer().GetCanvas()->getSurface().data());
    }
    bench::ReportAllocations(state, before, frames);
    particles.Stop();
    particles.Uninstall();
}
BENCHMARK(GameFrameParticles)->Unit(benchmark::kMicrosecond);

} // namespace
