// The special texts of a save file (the strings json_parse reads as references, 64-bit integers,
// NaN and the infinities), gathered where the file is read and decoded once each on the game's
// thread by json_parse itself, so that the checks see them as it does on any thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "game/saves/save_value.h"

class CJsonTree;
class VVObjectBase;

class CSpecialTexts {
  public:
    // Adds a string of the file whose text begins with "@": as the file holds it (its quotes
    // included) and decoded.
    void Add(std::string_view quoted, std::string_view text);
    // Adds every such string of the tree.
    void AddFrom(const CJsonTree& tree);
    // Decodes the texts added, on the game's thread; false, with the problem, when a reference
    // names no asset of its kind (the reader would give undefined for it).
    bool Resolve(VVObjectBase* self, std::string& problem);
    // The value json_parse makes of a value of the tree: a string that is a special text stands
    // for its value; null (an absent member) is undefined.
    CSaveValue Value(const CJsonTree& tree, const CJsonNode* node) const;

  private:
    struct CText {
        std::string quoted;
        CSaveValue value;
    };
    // Looked up by a view of the text.
    struct CHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>()(text);
        }
    };
    std::unordered_map<std::string, CText, CHash, std::equal_to<>> m_texts;
};
