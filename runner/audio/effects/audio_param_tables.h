// The parameter tables of the audio bus and of the twelve effect types: names, limits,
// defaults, and which are whole numbers. Index 0 is always bypass.
#pragma once

#include <cstdint>

struct AudioParamRow {
    const char* name;
    double minimum;
    double maximum;
    double defaultValue;
    bool integer;
};

struct AudioParamTable {
    const AudioParamRow* rows;
    int32_t count;
};

// bypass and gain.
const AudioParamTable& AudioBus_GetParamTable();
// The table of an effect type 0..11; an empty table for any other type.
const AudioParamTable& AudioEffect_GetParamTable(int32_t type);
// x limited to the row: above the maximum gives the maximum, then anything not above the
// minimum (NaN included) gives the minimum.
double AudioParamRow_Limit(const AudioParamRow& row, double x);
