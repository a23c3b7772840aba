// The checks of the save files' values, over a file's tree and the game's facts, so that they
// run on any thread: a player file's struct, a world file's head and each of its chunk records.
// Each check is false at the first problem found, with its text for the debug line.
#pragma once

#include <string>
#include <string_view>

#include "game/saves/json_tree.h"
#include "game/saves/save_facts.h"
#include "game/saves/special_texts.h"

// A file being checked: its tree, its special texts decoded, and the game's facts.
struct CSaveSource {
    const CJsonTree& tree;
    const CSpecialTexts& texts;
    const CSaveFacts& facts;

    // The value of a node (undefined for none) and of a struct's member.
    CSaveValue Value(const CJsonNode* node) const { return texts.Value(tree, node); }
    CSaveValue Member(const CSaveValue& object, std::string_view name) const;
    // Whether `each` holds for the elements of an array value, taken in order up to the first
    // for which it does not.
    template <class F> bool All(const CSaveValue& array, F each) const {
        if (array.kind != VALUE_ARRAY) return true;
        for (const CJsonNode* at = tree.First(*array.node); at; at = tree.Next(*array.node, *at))
            if (!each(Value(at))) return false;
        return true;
    }
};

// A player file's struct, a world file's head (its struct with the chunks left out) and one
// chunk record.
bool SaveCheck_Player(const CSaveSource& source, const CJsonNode& data, std::string& problem);
bool SaveCheck_WorldHead(const CSaveSource& source, const CJsonNode& data, std::string& problem);
bool SaveCheck_Chunk(const CSaveSource& source, const CJsonNode& record, std::string& problem);

// A finite number, and a place (x, y) within the grid, as the checks take them.
bool SaveCheck_IsNumber(const CSaveValue& value);
bool SaveCheck_IsPlace(const CSaveValue& x, const CSaveValue& y, const CSaveFacts& grid);
