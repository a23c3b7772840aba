// The checks a stack read back from a save file passes: its item has a record in the item
// table and its amount is a whole number the game can still count in ones.
#include "game/player/item_stack_check.h"

#include <cmath>

#include "game/link/game_script.h"

GAME_VAR(item_data)
GAME_FUNCTION(asset_get_type)
GAME_FUNCTION(is_struct)

namespace {

constexpr double kAssetObject = 0;
// Nothing caps a stack, but beyond 2^53 a double no longer changes by one unit, so a throw or a
// placed unit would cost nothing.
constexpr double kMostUnits = 9007199254740992.0;

bool IsNumber(const CValue& v) {
    const uint32_t k = v.Kind();
    const bool numeric = k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 ||
                         k == VALUE_BOOL || k == VALUE_REF;
    return numeric && std::isfinite(v.Real());
}

} // namespace

bool ItemStack_IsItem(VVObjectBase* self, const CValue& item) {
    if (item.Kind() == VALUE_REF && Game_Call(self, f_asset_get_type, item).Real() != kAssetObject)
        return false;
    if (!IsNumber(item) || item.Real() != std::floor(item.Real())) return false;
    const CValue table = Game_GetGlobal(v_item_data);
    const int32_t index = item.Int();
    if (index < 0 || index >= table.Length()) return false;
    return Game_Call(self, f_is_struct, table[index]).Bool();
}

bool ItemStack_IsUnits(const CValue& amount) {
    if (!IsNumber(amount) || amount.Kind() == VALUE_REF) return false;
    const double units = amount.Real();
    return units >= 0 && units <= kMostUnits && units == std::floor(units);
}
