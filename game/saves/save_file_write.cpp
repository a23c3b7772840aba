// Writing a save file: the text goes out through a text file, which the runner writes whole at
// close, so a run that ends while saving leaves the previous file in place.
#include "game/saves/save_files.h"
#include "game/link/game_script.h"

GAME_FUNCTION(file_text_open_write)
GAME_FUNCTION(file_text_write_string)
GAME_FUNCTION(file_text_close)
GAME_FUNCTION(show_debug_message)

bool SaveFile_Write(VVObjectBase* self, const std::string& name, const CValue& text) {
    const CValue file = Game_Call(self, f_file_text_open_write, name);
    bool written = file.Real() >= 0;
    if (written) {
        Game_Call(self, f_file_text_write_string, file, text);
        written = Game_Call(self, f_file_text_close, file).Bool();
    }
    if (!written) Game_Call(self, f_show_debug_message, "Save file " + name + " not written");
    return written;
}
