// Fuzz target of the bytecode interpreter: the input's words become the bytecode of code entry
// 0 of a game written with the data-file writer (beside a bytecode script it may call), the
// file goes through the loader and the entry runs. Every input must end in a result, a load
// error or a script error, never a crash or a read outside the code.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_link.h"
#include "runner/run/scripts/code_link_fill.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/code/errors/script_exception.h"
#include "runner/code/errors/stack_trace.h"
#include "runner/core/variables/code_locals.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/core/variables/variable_names.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/loader/game_load.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "runner/run/window/error_display.h"
#include "runner/run/loader/load_error.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/startup/runner_settings.h"
#include "runner/run/scripts/script_table.h"
#include "runner/run/loader/wad_passes.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/datafile/assembler.h"
#include "tools/datafile/data_file_writer.h"

namespace {

// A script the fuzzed code can call by index 100000, and names for its variable operands.
constexpr const char* kLibrary = R"(
.code lib args=1
.script lib
  push.v arg.argument0
  push.v self.x
  add.v.v
  ret.v
)";

bool Setup() {
    Fuzz_Start(false);
    g_RunnerSettings.headless = true;
    InitLFCFunctions();
    Variable_BuiltIn_Init();
    return true;
}

int32_t FillWithoutCode(CodeLinkRecord* record) {
    *record = CodeLinkRecord{};
    record->callTraceHead = &g_StackTraceHead;
    return 0;
}

std::vector<uint8_t> Build(const uint8_t* data, size_t size) {
    datafile::DataFileWriter writer;
    writer.Header().gameName = "InterpreterFuzz";
    writer.AddString("fuzz");
    datafile::CodeEntry entry;
    entry.name = "main";
    entry.locals = 4;
    entry.bytecode.resize(size / 4);
    if (!entry.bytecode.empty()) std::memcpy(entry.bytecode.data(), data, entry.bytecode.size() * 4);
    writer.AddCode(entry);
    datafile::Assemble(writer, kLibrary);
    return writer.Build();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    if (size > 4096) return 0;
    const std::vector<uint8_t> file = Build(data, size);
    auto* image = static_cast<uint8_t*>(MM_ALLOC(file.size() + 1, false));
    std::memcpy(image, file.data(), file.size());
    image[file.size()] = 0;
    CodeLink_SetFill(FillWithoutCode);
    CodeLink_Allocate();
    try {
        Wad_ReadHeaderChunks(image, uint32_t(file.size()));
        if (Wad_ReadChunks(image, uint32_t(file.size())) && Script_Prepare()) {
            CCode unit(0, 1);
            RValue result{};
            result.kind = VALUE_UNDEFINED;
            try {
                unit.Execute(g_GlobalObject, g_GlobalObject, &result, nullptr, 0, nullptr);
            } catch (VVLFCException&) {
            }
            RValue_Free(&result);
        }
    } catch (CLoadError&) {
    } catch (VVLFCException&) {
    }
    Script_Free();
    Code_FreeLinkRecord();
    CodeLink_SetFill(nullptr);
    Header_Reset();
    CodeLocals_Clear();
    Variable_FreeNameTables();
    Loader_ForgetImage();
    Error_ResetState();
    Fuzz_Collect();
    return 0;
}
