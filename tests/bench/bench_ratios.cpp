// Keeping each case's time as the console reports it, and the ratios after the run.
#include "tests/bench/bench_ratios.h"

#include <unistd.h>

#include <cstdio>

// Runs the selected benchmarks through one reporter that notes each case's time in milliseconds by
// name while it passes the runs on to the console. The ratios are looked up in those notes, so
// they are printed only after the whole run has ended.
CBenchRatioReporter::CBenchRatioReporter(std::vector<CBenchRatio> ratios)
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular),
      m_ratios(std::move(ratios)) {}

void CBenchRatioReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // With repetitions, the median stands for the case.
        const bool aggregate = run.run_type == Run::RT_Aggregate;
        // Means, deviations and failed runs leave no time. The key lacks the aggregate's suffix,
        // so the median replaces the time its repetitions left.
        if (run.error_occurred || (aggregate && run.aggregate_name != "median")) continue;
        const double time = run.run_name.time_type == "real_time" ? run.GetAdjustedRealTime()
                                                                  : run.GetAdjustedCPUTime();
        // The multiplier is units per second: 250 us / 1e6 * 1e3 = 0.25 ms.
        m_ms[run.run_name.str()] = time / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
    }
    ConsoleReporter::ReportRuns(runs);
}

void CBenchRatioReporter::PrintRatios() const {
    for (const CBenchRatio& ratio : m_ratios) {
        auto peer = m_ms.find(ratio.peer);
        auto ours = m_ms.find(ratio.ours);
        if (peer == m_ms.end() || ours == m_ms.end()) continue;
        // Above 1 ours is faster: 3 ms against 1.5 ms gives 2.00.
        std::printf("%s: peer / ours = %.2f (%s %.3f ms, %s %.3f ms)\n", ratio.label.c_str(),
                    peer->second / ours->second, ratio.peer.c_str(), peer->second,
                    ratio.ours.c_str(), ours->second);
    }
}

int BenchRatios_Main(int argc, char** argv, std::vector<CBenchRatio> ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CBenchRatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
