// The compile check of the lit and post-processing shaders: selecting a shader that failed raises
// the runner's error with the device's log, which is caught once and printed.
#include "game/camera_lighting/shader_check.h"

#include <set>

#include "game/link/game_script.h"
#include "runner/code/errors/script_exception.h"

GAME_VAR(message)
GAME_FUNCTION(shader_is_compiled)
GAME_FUNCTION(shader_get_name)
GAME_FUNCTION(shader_set)
GAME_FUNCTION(shader_reset)
GAME_FUNCTION(show_debug_message)

namespace {

std::set<int32_t>& Reported() {
    static std::set<int32_t> reported;
    return reported;
}

std::string FailureLog(VVObjectBase* self, const CValue& shader) {
    try {
        Game_Call(self, f_shader_set, shader);
    } catch (const VVLFCException& e) {
        Game_Call(self, f_shader_reset);
        return Game_GetOf(CValue(&e.value), v_message).Text();
    }
    Game_Call(self, f_shader_reset);
    return "no log";
}

} // namespace

bool ShaderCheck_Usable(VVObjectBase* self, const CValue& shader) {
    if (Game_Call(self, f_shader_is_compiled, shader).Bool()) return true;
    if (Reported().insert(shader.Int()).second) {
        const std::string name = Game_Call(self, f_shader_get_name, shader).Text();
        Game_Call(self, f_show_debug_message,
                  "Shader " + name +
                      " did not compile and is left out: " + FailureLog(self, shader));
    }
    return false;
}
