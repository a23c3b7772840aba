// A native extension for the extension tests: exports of the supported signatures, which
// describe the arguments they received, the interface initialiser, initialisation and
// finalisation functions, a RegisterCallbacks export and one with the built-in handler's
// signature (one reading more arguments than it may be given).
#include "runner/code/extensions/extension_interface.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

VVRunnerInterface g_table;
size_t g_tableSize = 0;
int g_inits = 0;
int g_finals = 0;
std::string g_text;

using PostFn = void (*)(int32_t, int32_t);
using MapNewFn = int32_t (*)(int32_t, ...);
using PutRealFn = bool (*)(int32_t, const char*, double);
using PutTextFn = bool (*)(int32_t, const char*, const char*);
PostFn g_post = nullptr;
MapNewFn g_mapNew = nullptr;
PutRealFn g_putReal = nullptr;
PutTextFn g_putText = nullptr;

std::string Real(double d) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", d);
    return text;
}

std::string Text(const char* s) {
    return s ? "'" + std::string(s) + "'" : "null";
}

const char* Keep(const std::string& text) {
    g_text = text;
    return g_text.c_str();
}

} // namespace

class CInstance;

void VVExtensionInitialise(const VVRunnerInterface* table, size_t size) {
    g_table = *table;
    g_tableSize = size;
}

// The built-in handler form: the result is a text made through the interface.
void ext_handler(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const std::string text =
        "twice " + Real(2 * g_table.ArgReal(args, 0)) + " of " + std::to_string(argc);
    g_table.ValueSetString(&result, text.c_str());
}

// The same form reading two arguments whatever count it is told: the count and their kinds.
void ext_reads_two(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Values are 16 bytes each.
    const auto* bytes = reinterpret_cast<const char*>(args);
    const std::string text = std::to_string(argc) + ": " +
                             g_table.ValueKindName(reinterpret_cast<const RValue*>(bytes)) + " " +
                             g_table.ValueKindName(reinterpret_cast<const RValue*>(bytes + 16));
    g_table.ValueSetString(&result, text.c_str());
}

extern "C" {

double ext_none() {
    return 42;
}
double ext_shared() {
    return 5;
}
double ext_add(double a, double b) {
    return a + b;
}
double ext_dddd(double a, double b, double c, double d) {
    return a + 10 * b + 100 * c + 1000 * d;
}
const char* ext_sd(const char* a, double b) {
    return Keep(Text(a) + " " + Real(b));
}
const char* ext_dsds(double a, const char* b, double c, const char* d) {
    return Keep(Real(a) + " " + Text(b) + " " + Real(c) + " " + Text(d));
}
const char* ext_ssss(const char* a, const char* b, const char* c, const char* d) {
    return Keep(Text(a) + " " + Text(b) + " " + Text(c) + " " + Text(d));
}
double ext_sdds(const char* a, double b, double c, const char* d) {
    return double(std::strlen(a)) + 10 * b + 100 * c + 1000 * double(std::strlen(d));
}
double ext_sum5(double a, double b, double c, double d, double e) {
    return a + 2 * b + 3 * c + 4 * d + 5 * e;
}
double ext_sum16(double a0, double a1, double a2, double a3, double a4, double a5, double a6,
                 double a7, double a8, double a9, double a10, double a11, double a12, double a13,
                 double a14, double a15) {
    const double a[] = {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15};
    double sum = 0;
    for (int i = 0; i < 16; ++i)
        sum += (i + 1) * a[i];
    return sum;
}
const char* ext_null_text() {
    return nullptr;
}
double ext_init() {
    ++g_inits;
    return 0;
}
double ext_final() {
    ++g_finals;
    return 0;
}
// Initialisations times 10 plus finalisations.
double ext_counts() {
    return g_inits * 10 + g_finals;
}
double ext_table_size() {
    return double(g_tableSize);
}
void ext_RegisterCallbacks(void* post, void* mapNew, void* putReal, void* putText) {
    g_post = reinterpret_cast<PostFn>(post);
    g_mapNew = reinterpret_cast<MapNewFn>(mapNew);
    g_putReal = reinterpret_cast<PutRealFn>(putReal);
    g_putText = reinterpret_cast<PutTextFn>(putText);
}
// A map {value: 2.5, text: "hi"} posted as an event of kind 70; the map's index.
double ext_post_event() {
    const int32_t map = g_mapNew(0);
    g_putReal(map, "value", 2.5);
    g_putText(map, "text", "hi");
    g_post(map, 70);
    return map;
}

} // extern "C"
