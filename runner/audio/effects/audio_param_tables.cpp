// The constant parameter tables of buses and effects.
#include "runner/audio/effects/audio_param_tables.h"

#include <limits>

namespace {

// Holds the limits and defaults of the bus and effect parameters as compile-time constants and
// finds them by type number. A row's position in its array is the parameter index, Table pairs an
// array with its length, and kEffectTables puts the results in type order. The lookups return
// references to these constants, so callers free nothing, and AudioParamRow_Limit brings a value
// within one row. kMax stands for no practical upper limit yet is finite, so an infinite input is
// cut down to it.
constexpr double kMax = std::numeric_limits<double>::max();

// Shared as the first row of every table, which is what keeps bypass at index 0; its default 0
// leaves the effect switched on.
constexpr AudioParamRow kBypass{"bypass", 0, 1, 0, true};

constexpr AudioParamRow kBus[] = {kBypass, {"gain", 0, kMax, 1.0, false}};

// A row reads name, minimum, maximum, default, whole number: factor is a whole number from 1 to
// 100, starting at 20. Inserting a row shifts the index of those after it.
constexpr AudioParamRow kBitcrusher[] = {kBypass,
                                         {"gain", 0, kMax, 1.0, false},
                                         {"factor", 1, 100, 20, true},
                                         {"resolution", 2, 16, 8, true},
                                         {"mix", 0, 1, 0.8, false}};
constexpr AudioParamRow kDelay[] = {kBypass,
                                    {"time", 0, 5, 0.2, false},
                                    {"feedback", 0, 1, 0.5, false},
                                    {"mix", 0, 1, 0.35, false}};
constexpr AudioParamRow kGain[] = {kBypass, {"gain", 0, kMax, 0.5, false}};
constexpr AudioParamRow kHPF2[] = {
    kBypass, {"cutoff", 10, 21600, 1500, false}, {"q", 1, 100, 1.5, false}};
constexpr AudioParamRow kLPF2[] = {
    kBypass, {"cutoff", 10, 21600, 500, false}, {"q", 1, 100, 1.5, false}};
constexpr AudioParamRow kReverb1[] = {
    kBypass, {"size", 0, 1, 0.7, false}, {"damp", 0, 1, 0.1, false}, {"mix", 0, 1, 0.35, false}};
constexpr AudioParamRow kTremolo[] = {kBypass,
                                      {"rate", 0, 20, 5, false},
                                      {"intensity", 0, 1, 1.0, false},
                                      {"offset", 0, 1, 0, false},
                                      {"shape", 0, 4, 0, true}};
// The gain floor lies just above 0 because the cookbook's peak formula divides by an amplitude
// derived from the gain.
constexpr AudioParamRow kPeakEQ[] = {kBypass,
                                     {"freq", 10, 21600, 1500, false},
                                     {"q", 1, 100, 1.0, false},
                                     {"gain", 0.000001, kMax, 0.01, false}};
constexpr AudioParamRow kHiShelf[] = {kBypass,
                                      {"freq", 10, 21600, 5000, false},
                                      {"q", 1, 100, 1.0, false},
                                      {"gain", 0.000001, kMax, 0.01, false}};
constexpr AudioParamRow kLoShelf[] = {kBypass,
                                      {"freq", 10, 21600, 500, false},
                                      {"q", 1, 100, 1.0, false},
                                      {"gain", 0.000001, kMax, 0.01, false}};
// Only bypass, since each band is an effect of its own with its own table.
constexpr AudioParamRow kEQ[] = {kBypass};
constexpr AudioParamRow kCompressor[] = {kBypass,
                                         {"ingain", 0, kMax, 1.0, false},
                                         {"threshold", 0.001, 1, 0.125, false},
                                         {"ratio", 1, kMax, 4, false},
                                         {"attack", 0.001, 0.1, 0.05, false},
                                         {"release", 0.01, 1, 0.25, false},
                                         {"outgain", 0, kMax, 1.0, false}};

// N is deduced from the array, so a count cannot drift from its rows: kDelay gives 4.
template <int32_t N> constexpr AudioParamTable Table(const AudioParamRow (&rows)[N]) {
    return {rows, N};
}

// The position is the type number: AUDIO_EFFECT_GAIN is 2 and kGain is the third entry. Change the
// enum and this list together.
constexpr AudioParamTable kEffectTables[] = {
    Table(kBitcrusher), Table(kDelay),   Table(kGain),    Table(kHPF2),
    Table(kLPF2),       Table(kReverb1), Table(kTremolo), Table(kPeakEQ),
    Table(kHiShelf),    Table(kLoShelf), Table(kEQ),      Table(kCompressor),
};

constexpr AudioParamTable kBusTable = Table(kBus);
constexpr AudioParamTable kNoTable{nullptr, 0};

} // namespace

const AudioParamTable& AudioBus_GetParamTable() {
    return kBusTable;
}

const AudioParamTable& AudioEffect_GetParamTable(int32_t type) {
    // 12 is the length of kEffectTables and must grow with it. Types such as -1 or 12 get the
    // table with null rows and count 0, so check the count before reading a row.
    return type >= 0 && type < 12 ? kEffectTables[type] : kNoTable;
}

// The integer flag is not applied here: 2.7 for factor stays 2.7.
double AudioParamRow_Limit(const AudioParamRow& row, double x) {
    double v = x > row.maximum ? row.maximum : x;
    // NaN fails the comparison above and arrives here unchanged; the negated test then catches it,
    // where v < row.minimum would let it through. With the q row, 250 gives 100, 0.5 gives 1 and
    // NaN gives 1.
    if (!(v > row.minimum)) v = row.minimum;
    return v;
}
