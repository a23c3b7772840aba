// A player's input as scripts read it: one member per label, with _pressed and _released for
// one-bit keys; in a sync test a player's mock keys read the local devices instead.
#include <map>

#include "runner/core/errors/error.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/input/gamepad.h"
#include "runner/input/gamepad_slots.h"
#include "runner/input/io_state.h"
#include "runner/layer/cameras/view_ports.h"
#include "runner/rollback/rollback_inputs.h"

namespace {

// The first non-zero value in list order wins a label.
class CInputStruct {
  public:
    explicit CInputStruct(VVObjectBase* s) : m_struct(s) {}
    // Lets several keys share a label. If jump has keys 32 and 38 and only 38 is down, the 0 from
    // key 32 is replaced by 1; had 32 been down, its 1 would stay. The _pressed and _released
    // labels are settled separately, so releasing 32 while 38 is held gives jump 1 and
    // jump_released 1.
    void Put(const std::string& label, double value) {
        auto found = m_given.find(label);
        if (found != m_given.end() && found->second != 0) return;
        m_given[label] = value;
        m_struct->AddReal(label.c_str(), value, 0);
    }

  private:
    VVObjectBase* m_struct;
    // Remembers what was put under each label, so the rule needs no read back from the struct.
    std::map<std::string, double> m_given;
};

// Writes booleans straight to the struct, whereas the packed input stores its one-bit keys as
// reals through CInputStruct::Put.
void PutBools(VVObjectBase* s, const std::string& label, bool down, bool pressed, bool released) {
    s->AddBool(label.c_str(), down, 0);
    s->AddBool((label + "_pressed").c_str(), pressed, 0);
    s->AddBool((label + "_released").c_str(), released, 0);
}

void PutMock(VVObjectBase* s, const RollbackInputDef& d) {
    Gamepad* pad = Gamepad_Slot(0);
    // A disconnected pad is treated like an absent one: the pad cases below then add nothing, and
    // the label keeps what the packed input gave it.
    if (pad && !pad->connected) pad = nullptr;
    switch (Rollback_KeyClass(d.key)) {
    case KEY_CLASS_MOUSE:
        PutBools(s, d.label, IO_MouseButtonDown(d.key, 0), IO_MouseButtonPressed(d.key, 0),
                 IO_MouseButtonReleased(d.key, 0));
        return;
    case KEY_CLASS_PAD_BUTTON:
        if (pad) {
            const int32_t b = Gamepad_MapButton(0, d.key);
            PutBools(s, d.label, pad->IsButtonDown(b), pad->IsButtonPressed(b),
                     pad->IsButtonReleased(b));
        }
        return;
    case KEY_CLASS_TRIGGER:
        if (pad) s->AddReal(d.label.c_str(), pad->GetButtonValue(Gamepad_MapButton(0, d.key)), 0);
        return;
    case KEY_CLASS_AXIS:
        if (pad) s->AddReal(d.label.c_str(), pad->GetAxisValue(Gamepad_MapAxis(0, d.key)), 0);
        return;
    case KEY_CLASS_ROOM_POINTER: {
        int32_t x = 0, y = 0;
        // The conversion yields both coordinates at once, as each may depend on the whole view;
        // the key then picks one of them.
        GR_WindowToRoom(Input_GetDeviceMouseX(0), Input_GetDeviceMouseY(0), x, y);
        s->AddReal(d.label.c_str(), d.key == ROLLBACK_KEY_ROOM_X ? x : y, 0);
        return;
    }
    case KEY_CLASS_WINDOW_POINTER:
        s->AddReal(d.label.c_str(),
                   d.key == ROLLBACK_KEY_WINDOW_X ? Input_GetDeviceMouseX(0)
                                                  : Input_GetDeviceMouseY(0),
                   0);
        return;
    case KEY_CLASS_WHEEL:
    case KEY_CLASS_KEYBOARD:
        PutBools(s, d.label, IO_KeyDown(d.key), IO_KeyPressed(d.key), IO_KeyReleased(d.key));
        return;
    }
}

} // namespace

void Rollback_GetInput(RValue* result, int32_t player, bool syncTest) {
    // The struct is created before the player check, so a bad player number still leaves the
    // caller with a struct, though an empty one.
    VVObjectBase* s = Struct_CreateValue(result);
    const RollbackInputState& in = g_RollbackInputs;
    if (player < 0 || player >= in.players) {
        Error_Report("Input player_id %d is out of range.", player);
        return;
    }
    const std::vector<uint8_t>& current = in.current[size_t(player)];
    const std::vector<uint8_t>& previous = in.previous[size_t(player)];
    CInputStruct out(s);
    // Bit offset of the current key. It grows by each key's width in definition order, so every
    // pass that does not stop must add the width, whatever the class.
    int32_t position = 0;
    for (const RollbackInputDef& d : in.definitions) {
        const int32_t width = Rollback_KeyWidth(d.key);
        // Stops before a key that would run past the stored bytes. With the default keys and only
        // 1 byte, bits 0 to 7 are read and s, w, x and z get no member.
        if (position + width > int32_t(current.size()) * 8) break;
        const uint32_t bits = RollbackBits_Read(current.data(), position, width);
        switch (Rollback_KeyClass(d.key)) {
        case KEY_CLASS_ROOM_POINTER:
        case KEY_CLASS_WINDOW_POINTER:
            // The cast turns a stored 0xFFFFFFFF back into -1; a 14-bit window position stays
            // non-negative.
            out.Put(d.label, int32_t(bits));
            break;
        case KEY_CLASS_TRIGGER:
            // A stored 125 reads as 0.5 and 250 as 1.
            out.Put(d.label, bits / 250.0);
            break;
        case KEY_CLASS_AXIS:
            // A stored 0 reads as -1, 250 as 0 and 500 as 1.
            out.Put(d.label, bits / 500.0 * 2.0 - 1.0);
            break;
        default: {
            const bool c = bits != 0;
            // Both inputs share one layout, so the same position holds this key in the previous
            // input. Down now and up before is a press, the opposite a release, and a held key
            // gives neither.
            const bool p = RollbackBits_Read(previous.data(), position, 1) != 0;
            out.Put(d.label, c);
            out.Put(d.label + "_pressed", c && !p);
            out.Put(d.label + "_released", p && !c);
        }
        }
        position += width;
    }
    if (!syncTest) return;
    // A lookup with find adds no entry; a player without a mock list keeps the packed values.
    auto mock = in.mock.find(player);
    if (mock == in.mock.end()) return;
    // The mock keys come after the packed input and go to the struct directly, so the rule of the
    // first non-zero value does not hold back a device reading.
    for (const RollbackInputDef& d : mock->second)
        PutMock(s, d);
}
