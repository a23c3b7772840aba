// Reading the profiler's text report in the drawing tests: the calls per frame of one entry.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>

// The calls per frame of the entry (its name as the report prints it, "[Section]"); -1 when the
// report has no such line.
inline double ProfileReport_CallsPerFrame(const std::string& report, const std::string& entry) {
    std::ifstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(entry + " ", 0) != 0 || line.size() < 51) continue;
        double msPerFrame = 0, msPerCall = 0, calls = 0;
        if (std::sscanf(line.c_str() + 51, "%lf %lf %lf", &msPerFrame, &msPerCall, &calls) == 3)
            return calls;
    }
    return -1;
}
