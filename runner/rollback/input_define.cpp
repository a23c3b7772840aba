// The input definitions: the game's own, the default one, and the mock inputs of a sync test.
#include <algorithm>
#include <set>

#include "runner/core/errors/error.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/system/console.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/variables/variable_names.h"
#include "runner/rollback/rollback_inputs.h"

namespace {

// The keys of one member: a number, or an array of numbers; false for anything else.
bool MemberKeys(const RValue* value, std::vector<int32_t>* keys) {
    // The cast drops a fraction, so 65.9 gives key 65.
    if (value->Kind() == VALUE_REAL) {
        keys->push_back(int32_t(value->val));
        return true;
    }
    // Keys are appended while the array is walked, so a bad item returns false with the earlier
    // keys still in the list, and the caller must then drop it. An empty array returns true and
    // adds no key.
    if (value->Kind() != VALUE_ARRAY || !value->pRefArray) return false;
    for (int32_t i = 0; i < value->pRefArray->length; ++i) {
        const RValue* item = value->pRefArray->Item(i);
        if (item->Kind() != VALUE_REAL) return false;
        keys->push_back(int32_t(item->val));
    }
    return true;
}

// Sorting by key fixes the bit layout: Rollback_GetInput walks the list in this order and adds up
// the widths, so the order in which a struct yields its members must not matter. The size rounds
// up to whole bytes, so 12 bits give (12 + 7) / 8 = 2.
void SortAndSize(int32_t totalBits) {
    std::stable_sort(
        g_RollbackInputs.definitions.begin(), g_RollbackInputs.definitions.end(),
        [](const RollbackInputDef& a, const RollbackInputDef& b) { return a.key < b.key; });
    g_RollbackInputs.inputSize = (totalBits + 7) / 8;
}

} // namespace

void Rollback_DefineInput(VVObjectBase* definition) {
    // This test comes before the clear, so an empty definition leaves the earlier one in place.
    if (!definition || !definition->variables) {
        Error_Report("Empty input definition.");
        return;
    }
    g_RollbackInputs.definitions.clear();
    g_RollbackInputs.inputSize = 0;
    int32_t total = 0;
    std::set<int32_t> used;
    for (auto& entry : *definition->variables) {
        if (entry.value->Kind() == VALUE_UNSET) continue;
        const char* label = Variable_GetName(-1, entry.key);
        std::vector<int32_t> keys;
        if (!MemberKeys(entry.value, &keys)) {
            Error_Report("Input definition with label %s is not a real value or array of reals.",
                         label);
            return;
        }
        for (int32_t key : keys) {
            // One set serves all labels, so a key repeated under another label is refused too:
            // with a = 65 and b = [66, 65], the second 65 met ends the call.
            if (!used.insert(key).second) {
                Error_Report("Input definition contains constant %d twice which is not allowed.",
                             key);
                return;
            }
            // Widths depend on the key class: key 65 adds 1 bit, trigger 32775 adds 8 and axis
            // 32785 adds 9, together 18 bits or 3 bytes.
            total += Rollback_KeyWidth(key);
            RunnerConsole->Output("Pushing '%s' with keycode '%d' to input definition, size %d "
                                  "bits.\n",
                                  label, key, total);
            g_RollbackInputs.definitions.push_back({label, key});
        }
    }
    // The limit is compared in bits, and a total of exactly the limit passes.
    if (total > ROLLBACK_INPUT_MAX_BYTES * 8) {
        g_RollbackInputs.definitions.clear();
        Error_Report("Input definition needs %d bits but a player's input holds at most %d.", total,
                     ROLLBACK_INPUT_MAX_BYTES * 8);
        return;
    }
    SortAndSize(total);
}

void Rollback_DefineDefaultInput() {
    // Once sorted, space (32) takes bit 0, left (37) bit 1 and z (90) bit 11.
    g_RollbackInputs.definitions = {{"w", 87},  {"a", 65},    {"s", 83},    {"d", 68},
                                    {"z", 90},  {"x", 88},    {"c", 67},    {"space", 32},
                                    {"up", 38}, {"left", 37}, {"down", 40}, {"right", 39}};
    // One bit for each of the twelve keys; the count is written by hand and must follow the list.
    SortAndSize(12);
}

// Builds the list in a local vector and stores it last, so a rejected definition leaves the
// player's earlier mock list as it was. There is no sorting and no bit count, because PutMock
// reads the devices by key and not by bit position.
void Rollback_DefineMockInput(int32_t player, VVObjectBase* definition) {
    if (!definition || !definition->variables) {
        Error_Report("Empty mock input definition for player_id %d.", player);
        return;
    }
    std::vector<RollbackInputDef> list;
    for (auto& entry : *definition->variables) {
        if (entry.value->Kind() == VALUE_UNSET) continue;
        if (entry.value->Kind() != VALUE_REAL) {
            Error_Report("Mock definition contains non-real value.");
            return;
        }
        const char* label = Variable_GetName(-1, entry.key);
        const auto key = int32_t(entry.value->val);
        RunnerConsole->Output("Pushing '%s' with keycode '%d' to mock input definition for "
                              "player_id %d.\n",
                              label, key, player);
        list.push_back({label, key});
    }
    g_RollbackInputs.mock[player] = std::move(list);
}
