// One pass of the measured loop beside the bare clock read it is built on:
// the pass should cost the clock read and little more.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "console/console.h"
#include "platform/platform.h"
#include "speedtest/driver.h"
#include "speedtest/pass_count.h"

static void bare_clock_read(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(pc_get_time());
}
BENCHMARK(bare_clock_read);

// The counted loop as the run counts it, from a fresh mark to the first
// read that differs. Each count begins half a second before the text
// changes, so that it stays below the count's ceiling; a pass takes the
// count's time over its reads.
static void counted_pass(benchmark::State& state) {
    mark_time = read_time_text();
    count_one_second(); // to the change
    double reads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        usleep(500'000); // from the last change, at 50 hundredths
        mark_time = read_time_text();
        poll_count = 0;
        state.ResumeTiming();
        count_one_second();
        if (poll_count == PASS_COUNT_CEILING) state.SkipWithError("the count reached its ceiling");
        reads += poll_count + 1.0; // the read that differs ends the count
    }
    state.counters["reads"] = benchmark::Counter(reads, benchmark::Counter::kAvgIterations);
}
BENCHMARK(counted_pass);

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.aggregate_name.empty() || run.aggregate_name == "mean") {
                const auto reads = run.counters.find("reads");
                const double per = reads == run.counters.end() ? 1 : reads->second.value;
                nanoseconds[run.run_name.function_name] = run.GetAdjustedCPUTime() / per;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> nanoseconds;
};

// Colour as --benchmark_color asks; by default (auto) only on a terminal, so
// that no colour codes go into a file or a pipe.
benchmark::ConsoleReporter::OutputOptions output_options(int argc, char** argv) {
    const char* colour = "auto";
    const char flag[] = "--benchmark_color=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, sizeof flag - 1) == 0) colour = argv[i] + sizeof flag - 1;
    const bool off = std::strcmp(colour, "false") == 0 || std::strcmp(colour, "no") == 0 ||
                     std::strcmp(colour, "0") == 0;
    const bool on = std::strcmp(colour, "auto") == 0 ? isatty(STDOUT_FILENO) != 0 : !off;
    return on ? benchmark::ConsoleReporter::OO_ColorTabular
              : benchmark::ConsoleReporter::OO_Tabular;
}

} // namespace

int main(int argc, char** argv) {
    RatioReporter reporter(output_options(argc, argv));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double pass = reporter.nanoseconds["counted_pass"];
    const double clock = reporter.nanoseconds["bare_clock_read"];
    if (clock > 0) std::printf("counted pass / bare clock read: %.2f\n", pass / clock);
    benchmark::Shutdown();
}
