// The canvas path: a whole frame of the benchmark scene with our renderer, the same quads through
// SDL2's software renderer, and the presentation upscale against a plain buffer fill.
#include "CanvasScene.h"
#include "SdlSoftwareCanvas.h"

#include "engine/render/Rasterizer.h"
#include "engine/render/Upscaler.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

bench::CanvasScene& scene() {
    static auto s = std::make_unique<bench::CanvasScene>();
    return *s;
}

void CanvasFrame(benchmark::State& state) {
    bench::CanvasScene& s = scene();
    for (auto _ : state) {
        s.frame();
        benchmark::DoNotOptimize(s.canvas()->getSurface().data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(s.blendedPixelsPerFrame()));
}
BENCHMARK(CanvasFrame)->Unit(benchmark::kMicrosecond);

// The frame without pixels: tick, snap, visit, restore.
void CanvasSceneOnly(benchmark::State& state) {
    bench::CanvasScene& s = scene();
    engine::RenderQueue queue;
    for (auto _ : state) {
        s.buildQueue(queue);
        benchmark::DoNotOptimize(queue.getCommands().data());
    }
}
BENCHMARK(CanvasSceneOnly)->Unit(benchmark::kMicrosecond);

// Only our rasteriser on the frame's quads.
void CanvasRasterOnly(benchmark::State& state) {
    bench::CanvasScene& s = scene();
    engine::RenderQueue queue;
    s.buildQueue(queue);
    engine::Surface canvas(bench::CanvasScene::CANVAS_W, bench::CanvasScene::CANVAS_H);
    engine::Rasterizer r;
    for (auto _ : state) {
        canvas.fill({32, 41, 83, 255});
        r.draw(queue, canvas);
        benchmark::DoNotOptimize(canvas.data());
    }
}
BENCHMARK(CanvasRasterOnly)->Unit(benchmark::kMicrosecond);

// The same frame with SDL2's software renderer drawing the quads.
void SdlSoftwareFrame(benchmark::State& state) {
    bench::CanvasScene& s = scene();
    bench::SdlSoftwareCanvas sdl(bench::CanvasScene::CANVAS_W, bench::CanvasScene::CANVAS_H);
    if (!sdl.ok()) {
        state.SkipWithError("no SDL software renderer");
        return;
    }
    engine::RenderQueue queue;
    for (auto _ : state) {
        s.buildQueue(queue);
        sdl.draw(queue);
    }
}
BENCHMARK(SdlSoftwareFrame)->Unit(benchmark::kMicrosecond);

// SDL2's software renderer on the 1,500 sprites alone (the labels come after them in the queue).
void SdlSoftwareSpritesOnly(benchmark::State& state) {
    bench::CanvasScene& s = scene();
    bench::SdlSoftwareCanvas sdl(bench::CanvasScene::CANVAS_W, bench::CanvasScene::CANVAS_H);
    if (!sdl.ok()) {
        state.SkipWithError("no SDL software renderer");
        return;
    }
    engine::RenderQueue queue;
    s.buildQueue(queue);
    for (auto _ : state)
        sdl.draw(queue, bench::CanvasScene::SPRITES);
}
BENCHMARK(SdlSoftwareSpritesOnly)->Unit(benchmark::kMicrosecond);

constexpr int SCREEN_W = 1080, SCREEN_H = 1920;

void Upscale1080x1920(benchmark::State& state) {
    bench::CanvasScene& s = scene();
    s.frame();
    engine::Surface screen(SCREEN_W, SCREEN_H);
    const int scale = engine::Upscaler::fitScale(bench::CanvasScene::CANVAS_W, bench::CanvasScene::CANVAS_H,
                                                 SCREEN_W, SCREEN_H);
    for (auto _ : state) {
        engine::Upscaler::upscale(s.canvas()->getSurface(), screen, scale, {32, 41, 83, 255});
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(screen.byteSize()));
}
BENCHMARK(Upscale1080x1920)->Unit(benchmark::kMicrosecond);

// The physical limit: writing the screen buffer once.
void Memset1080x1920(benchmark::State& state) {
    engine::Surface screen(SCREEN_W, SCREEN_H);
    int value = 0;
    for (auto _ : state) {
        std::memset(screen.data(), ++value & 0xFF, screen.byteSize());
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(screen.byteSize()));
}
BENCHMARK(Memset1080x1920)->Unit(benchmark::kMicrosecond);

} // namespace
