// Reading a player file: its one line read into a tree, its special texts decoded and its shape
// checked as a whole, and only then parsed into the script values the game takes; and what a
// refused file prints.
#include "game/saves/save_files.h"

#include <string>

#include "game/link/game_script.h"
#include "game/saves/json_tree.h"
#include "game/saves/save_check.h"
#include "game/saves/save_facts.h"
#include "game/saves/special_texts.h"
#include "runner/code/errors/script_exception.h"

GAME_FUNCTION(file_exists)
GAME_FUNCTION(file_text_open_read)
GAME_FUNCTION(file_text_read_string)
GAME_FUNCTION(file_text_close)
GAME_FUNCTION(json_parse)
GAME_FUNCTION(show_debug_message)

namespace {

// The file's one line, or the problem of reading it.
std::string ReadLine(VVObjectBase* self, const std::string& name, std::string& problem) {
    if (!Game_Call(self, f_file_exists, name).Bool()) {
        problem = "no such file";
        return std::string();
    }
    const CValue file = Game_Call(self, f_file_text_open_read, name);
    if (file.Real() < 0) {
        problem = "it cannot be opened";
        return std::string();
    }
    const std::string text = Game_Call(self, f_file_text_read_string, file).Text();
    Game_Call(self, f_file_text_close, file);
    if (text.empty()) problem = "it is empty";
    return text;
}

// The problem of the player file's text: none when it holds a player the game can take.
std::string PlayerProblem(VVObjectBase* self, const std::string& text) {
    CJsonTree tree;
    if (!tree.Read(text)) return "it is not JSON";
    CSpecialTexts texts;
    texts.AddFrom(tree);
    std::string problem;
    if (!texts.Resolve(self, problem)) return problem;
    const CSaveFacts facts = SaveFacts_Take(self);
    SaveCheck_Player({tree, texts, facts}, *tree.Root(), problem);
    return problem;
}

} // namespace

CValue SaveFile_ReadPlayer(VVObjectBase* self, const std::string& name) {
    std::string problem;
    const std::string text = ReadLine(self, name, problem);
    if (problem.empty()) problem = PlayerProblem(self, text);
    CValue data;
    // The JSON reader's error is thrown as a script exception.
    try {
        if (problem.empty()) data = Game_Call(self, f_json_parse, text);
    } catch (const VVLFCException&) {
        problem = "it is not JSON";
    }
    if (problem.empty()) return data;
    SaveFile_Refuse(self, name, problem);
    return CValue();
}

void SaveFile_Refuse(VVObjectBase* self, const std::string& name, const std::string& problem) {
    Game_Call(self, f_show_debug_message, "Save file " + name + " not loaded: " + problem);
}

bool SaveFile_IsNumber(const CValue& value) {
    return SaveCheck_IsNumber(SaveValue_OfNumber(value));
}

bool SaveFile_IsPlace(const CValue& x, const CValue& y) {
    return SaveCheck_IsPlace(SaveValue_OfNumber(x), SaveValue_OfNumber(y), SaveFacts_Grid());
}
