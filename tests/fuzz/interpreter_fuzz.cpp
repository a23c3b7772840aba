// Fuzz target of the bytecode interpreter: the input's words become the bytecode of code entry
// 0 of a game written with the data-file writer, with entry 1 nested in the same block at an
// offset the input's first byte gives; the file goes through the loader and both entries run.
// Every input must end in a result, a load error or a script error, never a crash or a read
// outside the code. Each input runs first in the debug loop, which counts its instructions and
// stops it at a cap, and then, when it ended by itself, again in the fast loop.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/code/compiled/script_table.h"
#include "runner/code/errors/script_exception.h"
#include "runner/code/errors/stack_trace.h"
#include "runner/code/interpreter/vm_debug.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/code_link.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/code_locals.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/core/variables/variable_names.h"
#include "runner/run/builtin_variables/builtin_rows.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/loader/game_load.h"
#include "runner/run/loader/load_error.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/loader/wad_passes.h"
#include "runner/run/scripts/code_link_fill.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "runner/run/window/error_display.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/interpreter_game.h"

namespace {

// Instructions an input may run: enough for the loops of real code, few enough that a loop
// raising a script error in every turn still ends soon.
constexpr int32_t kStepCap = 3000;

// The game built once, and where an input's words and the entries' fields go in it.
struct Template {
    std::vector<uint8_t> file;
    size_t block = 0;
    size_t mainLength = 0;
    size_t nestedLength = 0;
    size_t nestedOffset = 0;
};

Template g_template;
int32_t g_steps = 0;
bool g_capped = false;

uint32_t U32(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

void PutU32(uint8_t* bytes, size_t at, uint32_t v) {
    std::memcpy(bytes + at, &v, 4);
}

// The entries' length fields are those followed, 8 bytes on, by an offset to the block.
Template MakeTemplate() {
    std::vector<uint32_t> marker(INTERPRETER_GAME_MAX_WORDS);
    for (size_t i = 0; i < marker.size(); ++i)
        marker[i] = 0x7A5A0000u + uint32_t(i);
    Template t;
    t.file = InterpreterGame_Build(marker, 1);
    const uint32_t length = uint32_t(4 * marker.size());
    for (size_t at = 0; at + 8 <= t.file.size() && !t.block; ++at)
        if (U32(t.file, at) == marker[0] && U32(t.file, at + 4) == marker[1]) t.block = at;
    for (size_t at = 0; at + 16 <= t.file.size(); ++at) {
        if (U32(t.file, at) != length) continue;
        if (int64_t(at + 8) + int32_t(U32(t.file, at + 8)) != int64_t(t.block)) continue;
        if (U32(t.file, at + 12) == 0) {
            t.mainLength = at;
        } else {
            t.nestedLength = at;
            t.nestedOffset = at + 12;
        }
    }
    if (!t.block || !t.mainLength || !t.nestedLength) std::abort();
    return t;
}

// What ends a run at the cap: not a script error, so no handler of the code can catch it; the
// interpreter releases its contexts on the way out as for any exception.
struct StepCap {};

// The debug loop stops before each instruction while a break is asked for; the stop counts the
// instruction and asks again. The periodic service asks again too, in case a stop was skipped.
void CountStep(VMContext*) {
    if (++g_steps > kStepCap) throw StepCap{};
    g_VMDebug.breakRequest = true;
}

void AskForBreak() {
    g_VMDebug.breakRequest = true;
}

bool Setup() {
    Fuzz_Start(false);
    g_RunnerSettings.headless = true;
    InitLFCFunctions();
    Variable_BuiltIn_Init();
    g_template = MakeTemplate();
    g_VMDebug.service = AskForBreak;
    g_VMDebug.pause = CountStep;
    g_VMDebug.lastUpdate = -(int64_t(1) << 62);
    return true;
}

int32_t FillWithoutCode(CodeLinkRecord* record) {
    *record = CodeLinkRecord{};
    record->callTraceHead = &g_StackTraceHead;
    return 0;
}

void RunEntry(int32_t row, int32_t argc) {
    CCode unit(row, 1);
    RValue result{};
    result.kind = VALUE_UNDEFINED;
    RValue args[1]{};
    args[0].val = 2.0;
    args[0].kind = VALUE_REAL;
    try {
        unit.Execute(g_GlobalObject, g_GlobalObject, &result, nullptr, argc, args);
    } catch (VVLFCException&) {
    } catch (const StepCap&) {
        g_capped = true;
    }
    RValue_Free(&result);
}

// Loads the file and runs entry 0, then the nested entry, in the debug loop (capped) or the
// fast loop.
void LoadAndRun(const uint8_t* file, size_t size, bool debug) {
    auto* image = static_cast<uint8_t*>(MM_ALLOC(size + 1, false));
    std::memcpy(image, file, size);
    image[size] = 0;
    CodeLink_SetFill(FillWithoutCode);
    CodeLink_Allocate();
    g_VMDebug.connected = debug;
    g_VMDebug.periodicService = debug;
    g_VMDebug.breakRequest = debug;
    try {
        Wad_ReadHeaderChunks(image, uint32_t(size));
        if (Wad_ReadChunks(image, uint32_t(size)) && Script_Prepare()) {
            RunEntry(0, 0);
            if (!g_capped) RunEntry(1, 1);
        }
    } catch (CLoadError&) {
    } catch (VVLFCException&) {
    }
    g_VMDebug.connected = false;
    g_VMDebug.periodicService = false;
    g_VMDebug.breakRequest = false;
    Script_Free();
    Code_FreeLinkRecord();
    CodeLink_SetFill(nullptr);
    Header_Reset();
    CodeLocals_Clear();
    Variable_FreeNameTables();
    Loader_ForgetImage();
    Error_ResetState();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    if (size == 0 || size > 1 + 4 * INTERPRETER_GAME_MAX_WORDS) return 0;
    const uint32_t words = uint32_t((size - 1) / 4);
    std::vector<uint8_t> file = g_template.file;
    std::memcpy(file.data() + g_template.block, data + 1, 4 * size_t(words));
    PutU32(file.data(), g_template.mainLength, 4 * words);
    PutU32(file.data(), g_template.nestedLength, 4 * words);
    PutU32(file.data(), g_template.nestedOffset, 4 * uint32_t(data[0]));
    g_steps = 0;
    g_capped = false;
    LoadAndRun(file.data(), file.size(), true);
    if (!g_capped) LoadAndRun(file.data(), file.size(), false);
    Fuzz_Collect();
    return 0;
}
