// The facts a game probe scenario printed ("game: NAME VALUE" lines), by name, in order.
#pragma once

#include <map>
#include <string>
#include <vector>

using ProbeFacts = std::map<std::string, std::vector<std::string>>;

// The lines of E2E_GameLines split at their first space; lines without a value are skipped.
ProbeFacts Probe_ReadFacts(const std::vector<std::string>& lines);
