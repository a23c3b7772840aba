// The gamepad layer through SDL's joystick interface.
#include "platform/gamepad/gamepad.h"

#include <SDL.h>

#include <algorithm>
#include <map>

namespace {

// Keeps SDL joysticks open between calls and finds them by SDL's instance id. OsGamepad_List is
// the only function that opens devices, so reading and rumble work just for ids from the latest
// listing. Each listing carries over the handles still attached, opens new ones and closes the
// rest. Before startup and after shutdown the map is empty, so reads fail and rumble does nothing.
bool g_started = false;
// Owns one SDL open per entry, so each handle is closed exactly once: when a listing no longer
// finds it, or at shutdown.
std::map<int32_t, SDL_Joystick*> g_open;

// Clamps to the 16-bit range SDL takes, since converting a float outside it to an integer is
// undefined. A strength of 0.5 gives 32767.
uint16_t Motor(float strength) {
    if (strength <= 0) return 0;
    if (strength >= 1) return 0xFFFF;
    return static_cast<uint16_t>(strength * 65535.0f);
}

} // namespace

bool OsGamepad_Startup() {
    // SDL counts subsystem starts. A second call must not add one, as shutdown quits only once.
    if (g_started) return true;
    // Without this hint SDL drops joystick input while the program's windows lack focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    g_started = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    return g_started;
}

void OsGamepad_Shutdown() {
    if (!g_started) return;
    // The handles are closed while the subsystem still runs; stopping it first would leave them
    // dangling.
    for (auto& [id, joystick] : g_open)
        SDL_JoystickClose(joystick);
    g_open.clear();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    g_started = false;
}

std::vector<OsGamepadInfo> OsGamepad_List() {
    std::vector<OsGamepadInfo> list;
    if (!g_started) return list;
    // Lets SDL notice devices plugged in or pulled out before they are counted.
    SDL_JoystickUpdate();
    std::map<int32_t, SDL_Joystick*> open;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        // The index i shifts as devices come and go; the instance id stays, so it serves as the
        // key.
        const int32_t id = SDL_JoystickGetDeviceInstanceID(i);
        SDL_Joystick* joystick = nullptr;
        if (auto it = g_open.find(id); it != g_open.end()) {
            // The open handle moves to the new map. Opening it again would raise SDL's reference
            // count, and one close would no longer release it.
            joystick = it->second;
            g_open.erase(it);
        } else {
            joystick = SDL_JoystickOpen(i);
        }
        // A device that cannot be opened is left out of the list, and the next listing tries it
        // again.
        if (!joystick) continue;
        open[id] = joystick;
        OsGamepadInfo info;
        info.id = id;
        const char* name = SDL_JoystickName(joystick);
        info.name = name ? name : "";
        info.vendor = SDL_JoystickGetVendor(joystick);
        info.product = SDL_JoystickGetProduct(joystick);
        info.buttons = SDL_JoystickNumButtons(joystick);
        info.axes = SDL_JoystickNumAxes(joystick);
        info.hats = SDL_JoystickNumHats(joystick);
        list.push_back(info);
    }
    // Devices that are gone are closed.
    for (auto& [id, joystick] : g_open)
        SDL_JoystickClose(joystick);
    // Replaces the map whose handles were just closed, so no stale pointer can be found later.
    g_open.swap(open);
    return list;
}

bool OsGamepad_Read(int32_t id, OsGamepadState& out) {
    auto it = g_open.find(id);
    if (it == g_open.end()) return false;
    SDL_Joystick* joystick = it->second;
    SDL_JoystickUpdate();
    // An unplugged device keeps its handle until the next listing, so finding the id does not
    // prove that it is still there. On this return out is untouched.
    if (!SDL_JoystickGetAttached(joystick)) return false;
    // SDL reports a negative count on failure; as a size it would become huge, so it is taken as
    // zero.
    out.buttons.resize(static_cast<size_t>(std::max(0, SDL_JoystickNumButtons(joystick))));
    for (size_t i = 0; i < out.buttons.size(); ++i)
        out.buttons[i] = SDL_JoystickGetButton(joystick, static_cast<int>(i));
    out.axes.resize(static_cast<size_t>(std::max(0, SDL_JoystickNumAxes(joystick))));
    for (size_t i = 0; i < out.axes.size(); ++i)
        out.axes[i] = SDL_JoystickGetAxis(joystick, static_cast<int>(i));
    out.hats.resize(static_cast<size_t>(std::max(0, SDL_JoystickNumHats(joystick))));
    // SDL's hat bits already match those of OsGamepadState, so they are stored as they come.
    for (size_t i = 0; i < out.hats.size(); ++i)
        out.hats[i] = SDL_JoystickGetHat(joystick, static_cast<int>(i));
    return true;
}

// The motors run for 100 milliseconds per call, so a lasting rumble needs repeated calls, and a
// caller that stops calling lets them fall silent. An unknown id is ignored.
void OsGamepad_Rumble(int32_t id, float low, float high) {
    auto it = g_open.find(id);
    if (it != g_open.end()) SDL_JoystickRumble(it->second, Motor(low), Motor(high), 100);
}
