// Shared helpers of the fuzz targets.
#include "tests/fuzz/fuzz_support.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/errors/script_exception.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/system/console.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_names.h"
#include "runner/run/objects/global_object_create.h"
#include "runner/run/window/error_display.h"

namespace {

// Fuzz_Start points all three consoles at this one object; Fuzz_StopOnAllocationFailures later
// swaps out only RunnerConsole.
DummyConsole g_quiet;

// Matched as a prefix: sizeof counts the terminator, so the compares use 25 - 1 = 24 characters
// and a report with details after these words still matches.
constexpr char kAllocationFailed[] = "Memory allocation failed";

[[noreturn]] void StopOnAllocation(const char* text) {
    std::fprintf(stderr, "fuzz target: %s\n", text);
    std::abort();
}

// Quiet, except for the memory manager's failure report.
class CAllocationWatch : public tagIConsole {
  public:
    // Each call is judged alone, by the start of its formatted text. Cutting a report at 1023
    // characters therefore cannot hide the prefix.
    void Output(const char* format, ...) override {
        char text[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        if (std::strncmp(text, kAllocationFailed, sizeof kAllocationFailed - 1) == 0)
            StopOnAllocation(text);
    }
};

CAllocationWatch g_watch;

VVObjectBase* NoRoots() {
    return nullptr;
}

// Looks a built-in up once and remembers its index for later calls. An unknown name aborts the
// run, so a misspelt name in a target cannot pass for a script error.
int32_t RowOf(const char* name) {
    static std::unordered_map<std::string, int32_t> rows;
    auto found = rows.find(name);
    if (found != rows.end()) return found->second;
    int32_t index = -1;
    if (!Function_Find(name, &index)) {
        std::fprintf(stderr, "fuzz target: built-in %s is not registered\n", name);
        std::abort();
    }
    rows.emplace(name, index);
    return index;
}

} // namespace

// Call this before Fuzz_StopOnAllocationFailures, since it sets RunnerConsole back to the quiet
// console.
void Fuzz_Start(bool makeGlobalObject) {
    RunnerConsole = &g_quiet;
    StartupConsole = &g_quiet;
    DebugConsole = &g_quiet;
    g_ErrorSwallow = false;
    GC_SetMultithreaded(false);
    // Skipped when the user map exists, so a repeated start does not reset the name tables.
    if (!Variable_UserMapExists()) Variable_ResetNameTables(0, 0);
    if (makeGlobalObject) Wad_CreateGlobalObject(0);
}

FuzzValue::FuzzValue(double number) {
    v.val = number;
    v.kind = VALUE_REAL;
}

FuzzValue::FuzzValue(const std::string& text) {
    // Only the characters up to the first zero byte are passed on: a text of a, b, zero, c arrives
    // as "ab".
    RValue_InitString(&v, text.c_str());
}

FuzzValue::~FuzzValue() {
    RValue_Free(&v);
}

// A number is not converted: anything but a string gives "".
std::string FuzzValue::Text() const {
    const char* text = v.Kind() == VALUE_STRING ? RValue_GetText(&v) : nullptr;
    return text ? text : "";
}

bool Fuzz_Call(const char* name, FuzzValue* result, std::initializer_list<const FuzzValue*> args) {
    std::vector<RValue*> pointers;
    for (const FuzzValue* arg : args)
        pointers.push_back(const_cast<RValue*>(&arg->v));
    // The old result is released before the built-in runs, so one FuzzValue can serve many calls,
    // but it must not also be among the args.
    RValue_Free(&result->v);
    try {
        Builtin_Call(nullptr, nullptr, &result->v, static_cast<int32_t>(pointers.size()),
                     RowOf(name), pointers.data());
    } catch (VVLFCException&) {
        // Clears the error just caught, so that it does not carry over into the next call.
        Error_ResetState();
        return false;
    }
    return true;
}

void Fuzz_Collect() {
    GC_CollectAll();
    Error_ResetState();
}

void Fuzz_AtExit(void (*end)()) {
    // Adding and removing a source makes the list exist before atexit is called. Exit work runs in
    // reverse order of registration, so end runs before the list is destroyed.
    GC_AddRootSource(NoRoots);
    GC_RemoveRootSource(NoRoots);
    std::atexit(end);
}

bool Fuzz_WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    // The file is closed even after a short write, and a failed close counts as failure because
    // buffered bytes may only reach the file then.
    return std::fclose(file) == 0 && written;
}

bool Fuzz_SaveSeed(const std::string& folder, const std::string& name, const uint8_t* data,
                   size_t size) {
    const std::string path = folder + "/" + name;
    if (Fuzz_WriteFile(path, data, size)) return true;
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
}

bool Fuzz_SaveSeed(const std::string& folder, const std::string& name, const std::string& bytes) {
    return Fuzz_SaveSeed(folder, name, reinterpret_cast<const uint8_t*>(bytes.data()),
                         bytes.size());
}

void Fuzz_StopOnAllocationFailures() {
    RunnerConsole = &g_watch;
}

// Returns normally for any other script error, so the target can carry on with its input.
void Fuzz_CheckAllocation(const VVLFCException& error) {
    const int32_t slot = Variable_FindSlot("message");
    const RValue* member = slot >= 0 && error.value.Kind() == VALUE_OBJECT && error.value.pObj
                               ? error.value.pObj->FindOwnVar(slot)
                               : nullptr;
    const char* text = member && member->Kind() == VALUE_STRING ? RValue_GetText(member) : nullptr;
    if (text && std::strncmp(text, kAllocationFailed, sizeof kAllocationFailed - 1) == 0)
        StopOnAllocation(text);
}
