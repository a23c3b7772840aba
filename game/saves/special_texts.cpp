// The special texts of a save file decoded by one json_parse of them all, and the references
// among them checked against the game's assets.
#include "game/saves/special_texts.h"

#include <cstdint>

#include "game/link/game_script.h"
#include "game/saves/json_tree.h"
#include "runner/code/errors/script_exception.h"

GAME_FUNCTION(json_parse)
GAME_FUNCTION(asset_get_type)

namespace {

constexpr std::string_view kReference = "@ref ";

// Reference kinds that name an asset; the others (instances, data structures) name run-time
// handles that a later run need not have.
const char* const kAssetKinds[] = {"object",  "sprite",   "sound",     "room",
                                   "path",    "script",   "font",      "timeline",
                                   "shader",  "sequence", "animcurve", "particle_system_resource",
                                   "tilemap", "tileset"};

// The text names an asset by a reference of an asset kind.
bool IsAssetReference(std::string_view text) {
    if (text.substr(0, kReference.size()) != kReference) return false;
    const std::string_view reference = text.substr(kReference.size());
    const std::string_view kind = reference.substr(0, reference.find('('));
    for (const char* k : kAssetKinds)
        if (kind == k) return true;
    return false;
}

} // namespace

void CSpecialTexts::Add(std::string_view quoted, std::string_view text) {
    if (text.empty() || text[0] != '@' || m_texts.find(text) != m_texts.end()) return;
    m_texts.emplace(std::string(text), CText{std::string(quoted), CSaveValue()});
}

void CSpecialTexts::AddFrom(const CJsonTree& tree) {
    for (const CJsonNode& node : tree.Nodes())
        if (node.kind == JSON_STRING) Add(tree.Source(node), tree.Text(node));
}

bool CSpecialTexts::Resolve(VVObjectBase* self, std::string& problem) {
    if (m_texts.empty()) return true;
    std::string list = "[";
    for (const auto& [text, special] : m_texts) {
        if (list.size() > 1) list += ',';
        list += special.quoted;
    }
    list += ']';
    CValue values;
    // The JSON reader's error is thrown as a script exception.
    try {
        values = Game_Call(self, f_json_parse, list);
    } catch (const VVLFCException&) {
        problem = "it is not JSON";
        return false;
    }
    int32_t index = 0;
    // The first unknown asset in the order of the texts.
    const std::string* unknown = nullptr;
    for (auto& [text, special] : m_texts) {
        const CValue value = values[index++];
        special.value = SaveValue_OfNumber(value);
        if (value.Kind() == VALUE_REF)
            special.value.assetType = Game_Call(self, f_asset_get_type, value).Int();
        if (value.IsUndefined() && IsAssetReference(text) && (!unknown || text < *unknown))
            unknown = &text;
    }
    if (unknown) problem = "unknown asset " + unknown->substr(kReference.size());
    return !unknown;
}

CSaveValue CSpecialTexts::Value(const CJsonTree& tree, const CJsonNode* node) const {
    if (!node) return CSaveValue();
    if (node->kind != JSON_STRING) return SaveValue_OfNode(*node);
    const std::string_view text = tree.Text(*node);
    const auto special = text.empty() || text[0] != '@' ? m_texts.end() : m_texts.find(text);
    if (special == m_texts.end() || special->second.value.kind == VALUE_STRING)
        return SaveValue_OfNode(*node);
    return special->second.value;
}
