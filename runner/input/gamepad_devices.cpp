// The devices behind the gamepad slots. XInput-class controllers (the three fixed vendor and
// product pairs) serve slots 0 to 3 in the XInput layout; every other controller serves a slot
// from 4 on with its raw layout, or the standard layout of its mapping.
#include "platform/gamepad/gamepad.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/system/console.h"
#include "runner/input/gamepad.h"
#include "runner/input/gamepad_mapping.h"
#include "runner/input/gamepad_slots.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/window/main_window.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Feeds the gamepad slot table from the platform gamepad backend. Gamepad_CreateSlots makes the
// pad pool, XInput_Load enumerates the devices and has Gamepad_InitSlots join pads to slots, and
// later device scans rejoin them after a change. XInput_Poll then copies raw state into the pads,
// through ApplyMapping where a mapping was found. g_xinputPads and g_dinputPads own the pads,
// while the slot table, g_devices and g_freePads hold plain pointers that must be emptied or
// refilled whenever the owners are cleared.
constexpr uint64_t kFeatureXInput = 0x4;
constexpr int32_t kPadButtons = 128;
constexpr int32_t kPadAxes = 40;
constexpr int32_t kXInputButtons = 16;
constexpr int32_t kXInputAxes = 4;
constexpr uint32_t kInputLost = 0x8007001E;

// A controller that is not XInput-class.
struct DInputDevice {
    // Backend id, used to read the device and to recognise it again in a later scan.
    int32_t id = -1;
    uint8_t productGuid[16] = {};
    std::string instanceName;
    std::string productName;
    // Borrowed from g_dinputPads; null when the free stack was empty, in which case the readings
    // go nowhere.
    Gamepad* pad = nullptr;
    int32_t buttonCount = 0;
    int32_t hatCount = 0;
    int32_t axisCount = 0;
};

bool g_loaded = false;
// Set by the first warning and not cleared at shutdown, so starting the gamepads again stays
// quiet.
bool g_warned = false;
// Backend id held by each XInput slot, -1 for a free one.
std::array<int32_t, XINPUT_SLOT_COUNT> g_xinputIds = {-1, -1, -1, -1};
// The four XInput pads; the eight pad records of the other controllers, in the order made, and
// their free stack.
std::vector<std::unique_ptr<Gamepad>> g_xinputPads;
// Entry i is what slot 4 + i shows, so the pad a device pops decides its slot.
std::vector<std::unique_ptr<Gamepad>> g_dinputPads;
std::vector<Gamepad*> g_freePads;
// Most recently enumerated first.
std::vector<DInputDevice> g_devices;

bool NoDirectInput() {
    return g_RunnerSettings.noDirectInput;
}

bool IsXInputClass(const OsGamepadInfo& info) {
    return (info.vendor == 0x045E && (info.product == 0x028E || info.product == 0x02A1)) ||
           (info.vendor == 0x28DE && info.product == 0x11FF);
}

// Having no window yet counts as inactive, which holds off polling.
bool WindowActive() {
    return g_MainWindow && OsWindow_HasFocus(g_MainWindow);
}

// The converted product GUID: 3, vendor, 0, product, then zeros.
void ProductGuid(const OsGamepadInfo& info, uint8_t guid[16]) {
    std::fill(guid, guid + 16, 0);
    // Both ids go in low byte first, as mapping lines spell them: vendor 0x0F00 and product 0x0001
    // give 03000000000f00000100000000000000, the GUID of the built-in mapping line.
    guid[0] = 3;
    guid[4] = static_cast<uint8_t>(info.vendor);
    guid[5] = static_cast<uint8_t>(info.vendor >> 8);
    guid[8] = static_cast<uint8_t>(info.product);
    guid[9] = static_cast<uint8_t>(info.product >> 8);
}

DInputDevice MakeDevice(const OsGamepadInfo& info) {
    DInputDevice device;
    device.id = info.id;
    ProductGuid(info, device.productGuid);
    device.instanceName = info.name;
    device.productName = info.name;
    // Capped to the size the pooled pads are made with, so 200 reported buttons count as 128.
    device.buttonCount = std::min(info.buttons, kPadButtons);
    device.axisCount = std::min(info.axes, kPadAxes);
    device.hatCount = info.hats;
    return device;
}

Gamepad* PopPad() {
    if (g_freePads.empty()) return nullptr;
    Gamepad* pad = g_freePads.back();
    g_freePads.pop_back();
    return pad;
}

// Leaves device.pad null when the pool is empty. The GUID look-up has to come before the
// description, which prefers the mapping's controller name to the product name.
void AttachPad(DInputDevice& device) {
    device.pad = PopPad();
    if (!device.pad) return;
    Gamepad_FindMapping(device.pad, device.productGuid);
    device.pad->SetDescription(device.pad->mapping ? device.pad->mapping->controllerName.c_str()
                                                   : device.productName.c_str());
}

std::vector<DInputDevice> EnumerateOthers() {
    std::vector<DInputDevice> list;
    // Inserting at the front reverses the backend's order, so the device listed last is the first
    // to be given a pad.
    for (const OsGamepadInfo& info : OsGamepad_List())
        if (!IsXInputClass(info)) list.insert(list.begin(), MakeDevice(info));
    return list;
}

} // namespace

void Gamepad_InitSlots(int32_t dinputSlots) {
    // The table is sized first because Gamepad_SetSlot ignores a slot outside it.
    Gamepad_SetSlotCount(XINPUT_SLOT_COUNT + dinputSlots);
    // Slots 0 to 3 may still point at the pads destroyed here until the loop below replaces them,
    // so nothing may read those slots in between.
    g_xinputPads.clear();
    for (int32_t i = 0; i < XINPUT_SLOT_COUNT; ++i) {
        g_xinputPads.push_back(std::make_unique<Gamepad>(kXInputButtons, kXInputAxes));
        Gamepad_SetSlot(i, g_xinputPads.back().get());
    }
    if (!NoDirectInput()) {
        // g_devices must already be filled; devices past the slot count get no pad.
        for (int32_t i = 0; i < dinputSlots && i < int32_t(g_devices.size()); ++i)
            AttachPad(g_devices[size_t(i)]);
        for (int32_t i = 0; i < dinputSlots && i < int32_t(g_dinputPads.size()); ++i)
            Gamepad_SetSlot(XINPUT_SLOT_COUNT + i, g_dinputPads[size_t(i)].get());
    }
    // Runs last, since it reaches the new XInput pads through the slot table to mark them
    // connected.
    XInput_UpdateDevices();
}

namespace {

// The standard layout of a mapped pad: 28 buttons and 4 axes, then the raw inputs no entry uses.
void ApplyMapping(Gamepad* pad, const std::vector<float>& buttons, const std::vector<float>& axes,
                  const std::vector<int32_t>& hats) {
    // The order here fixes the button positions Gamepad_MapButton relies on: position 8 is target
    // 28 (back), and position 16 is target 8 (guide), which is where home code 32799 leads.
    static const int32_t kButtonTargets[28] = {0,  1,  2,  3,  4,  5,  6,  7,  28, 9,
                                               10, 11, 12, 13, 14, 15, 8,  29, 30, 31,
                                               32, 33, 34, 35, 36, 37, 38, 39};
    // The full-axis targets leftx, lefty, rightx and righty; the look-up tries their half targets
    // itself.
    static const int32_t kAxisTargets[4] = {16, 19, 22, 25};
    const GamepadMapping* m = pad->mapping;
    const auto nb = int32_t(buttons.size()), na = int32_t(axes.size()), nh = int32_t(hats.size());
    std::vector<float> mappedButtons, mappedAxes;
    for (int32_t target : kButtonTargets)
        mappedButtons.push_back(getMappedPadValueForMappingInput(
            m, target, axes.data(), na, buttons.data(), nb, hats.data(), nh));
    for (int32_t target : kAxisTargets)
        mappedAxes.push_back(getMappedPadValueForMappingInput(m, target, axes.data(), na,
                                                              buttons.data(), nb, hats.data(), nh));
    // The elements are char because std::vector<bool> is packed and has no bool array to hand out.
    // The extra element keeps the buffers non-empty for a device without buttons or axes.
    std::vector<char> usedButtons(size_t(nb) + 1), usedAxes(size_t(na) + 1);
    m->MarkButtonsUsed(reinterpret_cast<bool*>(usedButtons.data()), nb);
    m->MarkAxesUsed(reinterpret_cast<bool*>(usedAxes.data()), na);
    // Unused raw inputs follow the standard ones in raw order: with raw buttons 0 to 3 mapped, raw
    // button 4 becomes button 28.
    for (int32_t i = 0; i < nb; ++i)
        if (!usedButtons[size_t(i)]) mappedButtons.push_back(buttons[size_t(i)]);
    for (int32_t i = 0; i < na; ++i)
        if (!usedAxes[size_t(i)]) mappedAxes.push_back(axes[size_t(i)]);
    // Update is given no counts, so the pad has to be resized to these arrays first.
    pad->Resize(int32_t(mappedButtons.size()), int32_t(mappedAxes.size()));
    pad->Update(mappedButtons.data(), mappedAxes.data());
}

// A failed read marks the pad disconnected but keeps the record and its pad. A later good read
// connects it again, while a scan that no longer lists the id disposes of it.
void PollDevice(DInputDevice& device) {
    OsGamepadState state;
    if (!OsGamepad_Read(device.id, state)) {
        if (device.pad) device.pad->SetConnected(false);
        StartupConsole->Output("Lost device -> %s - %08x\n", device.instanceName.c_str(),
                               kInputLost);
        return;
    }
    if (!device.pad) return;
    // Sized by the enumerated counts and filled with zeros, so inputs missing from the state read
    // as 0 and extra ones are dropped.
    std::vector<float> buttons(size_t(device.buttonCount)), axes(size_t(device.axisCount));
    std::vector<int32_t> hats(size_t(device.hatCount));
    for (size_t i = 0; i < buttons.size() && i < state.buttons.size(); ++i)
        buttons[i] = state.buttons[i] ? 1.0f : 0.0f;
    // Dividing by 32767 takes 32767 to exactly 1 but -32768 to about -1.00003, hence the lower
    // clamp.
    for (size_t i = 0; i < axes.size() && i < state.axes.size(); ++i)
        axes[i] = std::max(-1.0f, float(state.axes[i]) / 32767.0f);
    for (size_t i = 0; i < hats.size() && i < state.hats.size(); ++i)
        hats[i] = state.hats[i];
    Gamepad* pad = device.pad;
    if (pad->mapping) {
        ApplyMapping(pad, buttons, axes, hats);
    } else {
        pad->ResizeWithHats(device.buttonCount, device.axisCount, device.hatCount);
        pad->UpdateWithHats(buttons.data(), axes.data(), hats.data());
    }
    pad->SetConnected(true);
}

void DirectInput_Poll() {
    // A device answers access denied while the window is in the background: left alone.
    if (!WindowActive()) return;
    for (DInputDevice& device : g_devices)
        PollDevice(device);
}

// Scales -32768..32767 to -1..1 over 65535 steps, so both ends are exact and a raw 0 gives about
// 0.000015.
double Thumb(int32_t v) {
    return ((v + 32768) / 65535.0 - 0.5) * 2;
}

// XInput-class devices report A, B, X, Y, LB, RB, Back, Start, Guide, LS, RS; axes LX, LY,
// LT, RX, RY, RT with the vertical axes down-positive; the pad as hat 0.
void PollXInput(int32_t slot) {
    Gamepad* pad = Gamepad_Slot(slot);
    OsGamepadState state;
    // On a failed read the id stays in g_xinputIds, so the next XInput_UpdateDevices reconnects
    // the pad if the device is still listed and frees the slot otherwise.
    if (!OsGamepad_Read(g_xinputIds[size_t(slot)], state)) {
        pad->SetDescription("");
        pad->SetConnected(false);
        return;
    }
    // The bit of the button word for each reported button. Guide has -1 and is dropped, and bits
    // 10 and 11 are left clear for the triggers.
    static const int32_t kButtonBits[] = {12, 13, 14, 15, 8, 9, 5, 4, -1, 6, 7};
    uint32_t word = 0;
    for (size_t i = 0; i < state.buttons.size() && i < std::size(kButtonBits); ++i)
        if (state.buttons[i] && kButtonBits[i] >= 0) word |= 1u << kButtonBits[i];
    const uint8_t hat = state.hats.empty() ? 0 : state.hats[0];
    // Reorders the hat's up, right, down, left to the word's up, down, left, right: up with left
    // is hat value 9 and sets bits 0 and 2, giving 5.
    const uint32_t hatBits[] = {hat & 1u, (hat >> 2) & 1u, (hat >> 3) & 1u, (hat >> 1) & 1u};
    for (uint32_t bit = 0; bit < 4; ++bit)
        word |= hatBits[bit] << bit;
    auto axis = [&state](size_t i) { return i < state.axes.size() ? int32_t(state.axes[i]) : 0; };
    // Negating -32768 gives 32768, one past the range Thumb expects, so the result is capped at
    // 32767.
    auto up = [](int32_t v) { return std::min(-v, 32767); };
    float buttons[kXInputButtons];
    for (int32_t j = 0; j < kXInputButtons; ++j)
        buttons[j] = (word >> j) & 1u ? 1.0f : 0.0f;
    // Trigger axes scale to 0..1 instead of -1..1: -32768 gives 0 and 32767 gives 1.
    buttons[10] = float((axis(2) + 32768) / 65535.0);
    buttons[11] = float((axis(5) + 32768) / 65535.0);
    const float axes[kXInputAxes] = {float(Thumb(axis(0))), float(Thumb(up(axis(1)))),
                                     float(Thumb(axis(3))), float(Thumb(up(axis(4))))};
    pad->Update(buttons, axes);
    // Sent after each good read, so a change to the pad's vibration reaches the device on the next
    // poll.
    OsGamepad_Rumble(g_xinputIds[size_t(slot)], pad->vibrationLeft, pad->vibrationRight);
}

bool XInputReadable() {
    return g_loaded && (g_GameHeader.featureMask & kFeatureXInput);
}

// Puts the pad back on the free stack without touching the slot table, so the next device to take
// it appears in the same slot.
void DisposeDevice(DInputDevice& device) {
    if (!device.pad) return;
    device.pad->SetConnected(false);
    device.pad->SetDescription("");
    g_freePads.push_back(device.pad);
    device.pad = nullptr;
}

} // namespace

void Gamepad_CreateSlots() {
    g_dinputPads.clear();
    g_freePads.clear();
    for (int32_t i = 0; i < DINPUT_SLOT_COUNT; ++i)
        g_dinputPads.push_back(std::make_unique<Gamepad>(kPadButtons, kPadAxes));
    // Pushed from last to first so that PopPad, which takes from the back, hands out pad 0 and
    // thus slot 4 first.
    for (int32_t i = DINPUT_SLOT_COUNT - 1; i >= 0; --i)
        g_freePads.push_back(g_dinputPads[size_t(i)].get());
}

int32_t XInput_Load() {
    g_loaded = OsGamepad_Startup();
    if (g_dinputPads.empty()) Gamepad_CreateSlots();
    // The four XInput slots are still set up here; -1 says that no other controllers are served.
    if (NoDirectInput()) {
        Gamepad_InitSlots(0);
        return -1;
    }
    // Filled before Gamepad_InitSlots, which attaches pads to the devices found here.
    g_devices = g_loaded ? EnumerateOthers() : std::vector<DInputDevice>();
    Gamepad_InitSlots(DINPUT_SLOT_COUNT);
    return g_loaded ? int32_t(g_devices.size()) : -1;
}

bool XInput_IsLoaded() {
    return g_loaded;
}

void XInput_WarnMissing() {
    if (g_warned) return;
    g_warned = true;
    RunnerConsole->Output("!!!!! %s not found. Gamepad support disabled", "xinput1_3.dll");
}

// Both halves stop while the window is inactive, so the pads keep their last values until focus
// returns.
void XInput_Poll() {
    if (!NoDirectInput()) DirectInput_Poll();
    if (!XInputReadable() || !WindowActive()) return;
    for (int32_t slot = 0; slot < XINPUT_SLOT_COUNT && slot < Gamepad_SlotCount(); ++slot)
        if (Gamepad_Slot(slot)->connected) PollXInput(slot);
}

void XInput_UpdateDevices() {
    if (!XInputReadable() || Gamepad_SlotCount() < XINPUT_SLOT_COUNT) return;
    std::vector<int32_t> present;
    for (const OsGamepadInfo& info : OsGamepad_List())
        if (IsXInputClass(info)) present.push_back(info.id);
    // Dropping lost ids before placing new ones lets a new controller take a slot freed in the
    // same scan: {5, 7, -1, -1} with 7 and 9 present becomes {9, 7, -1, -1}. With no slot free, a
    // controller is left out until a later scan.
    for (int32_t& id : g_xinputIds)
        if (std::find(present.begin(), present.end(), id) == present.end()) id = -1;
    for (int32_t id : present)
        if (std::find(g_xinputIds.begin(), g_xinputIds.end(), id) == g_xinputIds.end())
            if (auto free = std::find(g_xinputIds.begin(), g_xinputIds.end(), -1);
                free != g_xinputIds.end())
                *free = id;
    for (int32_t slot = 0; slot < XINPUT_SLOT_COUNT; ++slot) {
        Gamepad* pad = Gamepad_Slot(slot);
        if (g_xinputIds[size_t(slot)] < 0) {
            if (pad->connected) {
                pad->SetDescription("");
                pad->SetConnected(false);
            }
        } else if (!pad->connected) {
            pad->SetConnected(true);
            pad->SetDescription("XInput STANDARD GAMEPAD");
        }
    }
}

void DirectInput_EnumerateDevices() {
    if (!g_loaded) return;
    std::vector<DInputDevice> fresh = EnumerateOthers();
    std::vector<DInputDevice> old;
    old.swap(g_devices);
    for (DInputDevice& device : fresh) {
        // A known device keeps its old record, and with it its pad and slot; a new one tries to
        // take a pad. Matches are erased from old, so what remains there is no longer listed and
        // is disposed of below.
        auto same = std::find_if(old.begin(), old.end(),
                                 [&device](const DInputDevice& o) { return o.id == device.id; });
        if (same != old.end()) {
            g_devices.push_back(*same);
            old.erase(same);
        } else {
            AttachPad(device);
            g_devices.push_back(device);
        }
    }
    for (DInputDevice& gone : old)
        DisposeDevice(gone);
}

void Gamepad_SendConnectionEvent() {
    for (int32_t slot = 0; slot < Gamepad_SlotCount(); ++slot) {
        Gamepad* pad = Gamepad_Slot(slot);
        if (!pad || !pad->connected) continue;
        // Clearing the field directly makes the SetConnected(true) that follows a fresh change of
        // state, not a repeat.
        pad->connected = false;
        pad->SetConnected(true);
    }
}

void Gamepad_Shutdown() {
    // Pointers go before the pads they refer to: the slot table ahead of both owners, and
    // g_devices and g_freePads ahead of g_dinputPads.
    Gamepad_SetSlotCount(0);
    g_xinputPads.clear();
    g_devices.clear();
    g_freePads.clear();
    g_dinputPads.clear();
    g_xinputIds = {-1, -1, -1, -1};
    Joystick_Reset();
    if (g_loaded) OsGamepad_Shutdown();
    g_loaded = false;
}
