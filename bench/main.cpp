// Runs the benchmarks, then prints the comparisons the performance notes quote: our canvas frame
// against SDL2's software renderer, and the screen upscale against a memset of the screen.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.function_name;
            // Prefer the median of repetitions; a single run stands for itself.
            if (run.aggregate_name == "median" || (run.aggregate_name.empty() && !_medians.count(name)))
                _times[name] = run.GetAdjustedRealTime();
            if (run.aggregate_name == "median") _medians[name] = true;
        }
    }

    void printRatio(const char* what, const std::string& slow, const std::string& fast) const {
        auto s = _times.find(slow), f = _times.find(fast);
        if (s == _times.end() || f == _times.end() || f->second <= 0) return;
        std::printf("%-44s %8.2f x  (%s %.1f us / %s %.1f us)\n", what, s->second / f->second, slow.c_str(),
                    s->second, fast.c_str(), f->second);
    }

  private:
    std::map<std::string, double> _times;
    std::map<std::string, bool> _medians;
};

} // namespace

int main(int argc, char** argv) {
    SDL_SetMainReady();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.printRatio("SDL software frame / our frame", "SdlSoftwareFrame", "CanvasFrame");
    reporter.printRatio("SDL software sprites / our rasteriser", "SdlSoftwareSpritesOnly",
                        "CanvasRasterOnly");
    reporter.printRatio("upscale to 1080x1920 / memset of it", "Upscale1080x1920", "Memset1080x1920");
    benchmark::Shutdown();
    return 0;
}
