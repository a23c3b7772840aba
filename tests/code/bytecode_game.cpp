// Loading assembled test games through the runner's loader.
#include "tests/code/bytecode_game.h"

#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/bytecode_table.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/system/code_link.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/run/builtin_variables/builtin_rows.h"
#include "runner/run/loader/game_load.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "tests/code/test_game.h"
#include "tests/support/game_load.h"
#include "tools/datafile/assembler.h"

#include <cstring>
#include <map>
#include <memory>

namespace {

// Turns assembly text into a data file, loads it as a game and hands out code units for its rows.
// A test builds the bytes, loads them, asks for units by row and unloads at the end. The unit
// cache is keyed by row number alone, so it has to be emptied with its game: row 0 of the next
// game would otherwise get the last game's unit.
std::map<uint32_t, std::unique_ptr<CCode>> g_units;

} // namespace

std::vector<uint8_t> BytecodeGame_Build(const std::string& assembly,
                                        datafile::DataFileWriter writer) {
    // A name that came in with the caller's writer is kept.
    if (writer.Header().gameName.empty()) writer.Header().gameName = "BytecodeGame";
    datafile::Assemble(writer, assembly);
    return writer.Build();
}

bool BytecodeGame_Load(const std::vector<uint8_t>& file, bool withCompiledGame,
                       void (*addBuiltins)()) {
    // The loader registers the built-ins, as the runner's does, unless the table is filled.
    Function_FreeAll();
    Variable_BuiltIn_Init();
    if (addBuiltins) {
        // The runner's rows go in first and the test's after them; the loader then finds the table
        // filled and leaves the added rows in place.
        InitLFCFunctions();
        addBuiltins();
    }
    if (!TestGame_Load(file, withCompiledGame ? CodeLink_Fill : TestGame_FillWithoutCode)) return false;
    // No audio device: its thread would read the tests' clocks.
    g_RunnerSettings.noAudio = true;
    return PrepareGame();
}

void BytecodeGame_Unload() {
    g_RunnerSettings.noAudio = false;
    // Units go before the game data they were made from.
    g_units.clear();
    TestGame_Unload();
    GC_Shutdown();
    Function_FreeAll();
}

CCode* BytecodeGame_Unit(uint32_t row) {
    auto& unit = g_units[row];
    if (!unit) unit = std::make_unique<CCode>(int32_t(row), 1);
    return unit.get();
}

std::vector<uint32_t> BytecodeGame_Words(uint32_t row) {
    const WadCodeEntry& entry = g_Bytecode.codeEntries.at(row);
    // The entry's length is in bytes, so 12 bytes give 3 words.
    std::vector<uint32_t> words(size_t(entry.length) / 4);
    std::memcpy(words.data(), entry.bytecode, words.size() * 4);
    return words;
}
