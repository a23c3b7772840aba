// The test game's data file: a code entry per row of the compiled code table, in its order, the
// scripts that run them (the constructor's code index carries the high bit), and a function
// chunk naming a script and a built-in as the game's bytecode would.
#include "tests/code/test_game.h"
#include "tools/datafile/data_file_writer.h"

using namespace datafile;

std::vector<uint8_t> TestGame_BuildDataFile() {
    DataFileWriter writer;
    writer.Header().gameName = "TestGame";
    for (const char* name : kTestGameCodeNames) {
        CodeEntry entry;
        entry.name = name;
        writer.AddCode(entry);
    }
    writer.AddScript({"lfc_Script_scr_add", SCRIPT_ADD});
    writer.AddScript({"lfc_Script_Vector", static_cast<int32_t>(0x80000000u | SCRIPT_VECTOR)});
    writer.AddScript({"lfc_Script_scr_read_real", SCRIPT_READ_REAL});
    writer.AddScript({"lfc_Script_scr_try", SCRIPT_TRY});
    writer.AddScript({"lfc_Script_scr_with", SCRIPT_WITH});
    writer.AddScript({"lfc_Script_scr_handler", SCRIPT_HANDLER});
    writer.AddScript({"lfc_Script_scr_set_handler", SCRIPT_SET_HANDLER});
    writer.AddScript({"lfc_Script_Shape", static_cast<int32_t>(0x80000000u | SCRIPT_SHAPE)});
    writer.AddScript({"lfc_Script_Square", static_cast<int32_t>(0x80000000u | SCRIPT_SQUARE)});
    writer.AddFunction({"lfc_Script_scr_add", {}});
    writer.AddFunction({"test_real", {}});
    return writer.Build();
}
