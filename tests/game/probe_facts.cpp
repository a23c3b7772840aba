// Reading a game probe's printed facts.
#include "tests/game/probe_facts.h"

ProbeFacts Probe_ReadFacts(const std::vector<std::string>& lines) {
    ProbeFacts facts;
    for (const std::string& line : lines) {
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        facts[line.substr(0, space)].push_back(line.substr(space + 1));
    }
    return facts;
}
