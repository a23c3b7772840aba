/*
 * Looks up an object's instances by index and passes them one by one to a callback.
 */
#include "game/menus/ui_instances.h"

#include "game/link/game_script.h"

GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)

void UiInstances_Each(VVObjectBase* self, int32_t object,
                      const std::function<bool(const CValue& instance)>& visit) {
    // The count is read again before every pass.
    for (int32_t i = 0; i < Game_Call(self, f_instance_number, object).Int(); ++i)
        if (!visit(Game_Call(self, f_instance_find, object, i))) return;
}
