// Test double of the ds_map operations the asynchronous requests call: maps of (key, real or
// text) entries in a slot table, with ways to look at them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DoubleEntry {
    std::string key;
    double real;
    // Empty and not isText: the entry holds the real.
    std::string text;
    bool isText;
};

// The entries of a live map; empty for none.
std::vector<DoubleEntry> DsDouble_Entries(int32_t index);
bool DsDouble_Live(int32_t index);
int32_t DsDouble_LiveCount();
// Drops every map.
void DsDouble_Reset();
