// The console report of a Google Benchmark program with each case's time kept, and the ratios
// of named peers' times to ours printed after the run: only figures of one run are set side by
// side.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

struct CBenchRatio {
    std::string label;
    std::string peer; // the cases' names as reported ("BM_Malloc/64")
    std::string ours;
};

class CBenchRatioReporter : public benchmark::ConsoleReporter {
  public:
    // Coloured only on a terminal.
    explicit CBenchRatioReporter(std::vector<CBenchRatio> ratios);
    void ReportRuns(const std::vector<Run>& runs) override;
    // "label: peer / ours = R (peer T ms, ours T ms)" for every pair whose two cases ran; the
    // time is the CPU time, or the real time of cases timed so.
    void PrintRatios() const;

  private:
    std::vector<CBenchRatio> m_ratios;
    std::map<std::string, double> m_ms;
};

// Runs the selected cases through the reporter, then prints the ratios; the program's main.
int BenchRatios_Main(int argc, char** argv, std::vector<CBenchRatio> ratios);
