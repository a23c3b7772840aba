// Gamepads on SDL's virtual joysticks: slots and connection events, raw and XInput layouts,
// dead zones and thresholds, hats, hot-plugging, and mappings from their text lines.
#include "tests/input/input_fixture.h"

#include "platform/gamepad/gamepad.h"
#include "platform/window/window_codes.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/errors/error.h"
#include "runner/input/gamepad.h"
#include "runner/input/gamepad_functions.h"
#include "runner/input/gamepad_mapping.h"
#include "runner/input/gamepad_slots.h"
#include "runner/run/window/window_proc.h"

#include <SDL.h>

#include <cmath>

namespace {

// Pads made with SDL's virtual joystick API are fed button, axis and hat values and read back
// through the script functions, called by name. A test attaches a pad, calls XInput_Load so the
// runner lists it, sets inputs on the SDL handle and runs a Frame before reading the new state.
// Connection events are collected as async events, and a pad attached after loading is announced
// with a device-change message. A pad of the XInput class shows up in slot 0, the others from slot
// 4 on. The last two tests leave devices out and exercise the mapping parser directly.
constexpr double kFace1 = 32769, kShoulderL = 32773, kTriggerL = 32775, kPadUp = 32781,
                 kPadDown = 32782, kLeftX = 32785, kLeftY = 32786;

using Events = std::vector<std::pair<int32_t, MapSnapshot>>;

class Gamepads : public InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        InitGamepadFunctions();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to
        // attach pads without a started gamepad layer.
        ASSERT_TRUE(OsGamepad_Startup());
    }

    // A virtual joystick; its instance id.
    int32_t Attach(uint16_t vendor, uint16_t product, int buttons, int axes, int hats) {
        // The zeroed descriptor leaves its callbacks and other unused fields empty. SDL checks the
        // version field and refuses a descriptor without it.
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = uint16_t(axes);
        desc.nbuttons = uint16_t(buttons);
        desc.nhats = uint16_t(hats);
        desc.vendor_id = vendor;
        desc.product_id = product;
        desc.name = "Test Pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        // ASSERT_GE can't be used in a function that returns a value, so a failed attach is
        // recorded and the run goes on with a negative index, for which SDL returns -1 as the id.
        EXPECT_GE(index, 0) << SDL_GetError();
        // The device index shifts as joysticks come and go, while the instance id stays with this
        // one device, so the tests hold on to the id.
        return SDL_JoystickGetDeviceInstanceID(index);
    }
    void Detach(int32_t id) {
        // Detaching takes a device index, so the id is looked up again among the current ones. Ids
        // are unique, so at most one joystick goes.
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    // SDL finds a joystick by instance id only while it is open and returns null otherwise. The
    // tests therefore call this after XInput_Load, not straight after Attach.
    SDL_Joystick* Stick(int32_t id) { return SDL_JoystickFromInstanceID(id); }
    void DeviceChange() { Runner_HandleThreadMessage(WM_DEVICECHANGE, 0, 0); }
    // The connection events posted since the last call, as "<event_type> <pad_index>".
    std::vector<std::string> Connections() {
        std::vector<std::string> seen;
        for (auto& [subtype, map] : TakeAsync())
            if (subtype == 75)
                seen.push_back(map["event_type"].text + " " +
                               std::to_string(int(map["pad_index"].real)));
        return seen;
    }
    double Value(const char* name, double slot, double code) { return Number(name, {slot, code}); }
};

// A pad outside the XInput class with no mapping passes its inputs through by raw index: button 0
// reads as kFace1 and axis 1 as kLeftY.
TEST_F(Gamepads, AnotherControllerReadsItsRawLayout) {
    const int32_t id = Attach(0x1234, 0x5678, 12, 4, 1);
    EXPECT_EQ(XInput_Load(), 1);
    // Twelve slots in all: the first four belong to XInput pads, which is why this pad lands in
    // slot 4.
    EXPECT_EQ(Number("gamepad_get_device_count"), 12);
    EXPECT_EQ(Number("gamepad_is_supported"), 1);
    EXPECT_NE(
        runner.text.find("No gamepad mapping found for GUID 03000000341200007856000000000000\n"),
        std::string::npos)
        << runner.text;
    Frame();
    EXPECT_EQ(Connections(), (std::vector<std::string>{"gamepad discovered 4"}));
    EXPECT_EQ(Text(Call("gamepad_get_description", {4})), "Test Pad");
    // The GUID holds vendor and product with the low byte first: 0x1234 reads 3412 and 0x5678
    // reads 7856.
    EXPECT_EQ(Text(Call("gamepad_get_guid", {4})), "03000000341200007856000000000000");
    EXPECT_EQ(Number("gamepad_button_count", {4}), 12);
    EXPECT_EQ(Number("gamepad_axis_count", {4}), 4);
    EXPECT_EQ(Number("gamepad_hat_count", {4}), 1);

    SDL_JoystickSetVirtualButton(Stick(id), 0, 1);
    SDL_JoystickSetVirtualAxis(Stick(id), 1, -32768);
    // SDL's hat directions are bits, right 2 and up 1, so the diagonal comes back as 3.
    SDL_JoystickSetVirtualHat(Stick(id), 0, SDL_HAT_RIGHTUP);
    Frame();
    EXPECT_EQ(Value("gamepad_button_check", 4, kFace1), 1);
    EXPECT_EQ(Value("gamepad_button_check_pressed", 4, kFace1), 1);
    EXPECT_EQ(Value("gamepad_axis_value", 4, kLeftY), -1);
    EXPECT_EQ(Value("gamepad_hat_value", 4, 0), 3) << "up and right";
    EXPECT_EQ(Value("gamepad_hat_value", 4, 1), 0);
    EXPECT_EQ(Value("gamepad_button_check", 4, kShoulderL), 0);
    // The button is still down, but the pressed state lasts one frame: the second Frame must clear
    // it. The release below is an edge of the same kind.
    Frame();
    EXPECT_EQ(Value("gamepad_button_check_pressed", 4, kFace1), 0);
    SDL_JoystickSetVirtualButton(Stick(id), 0, 0);
    Frame();
    EXPECT_EQ(Value("gamepad_button_check_released", 4, kFace1), 1);

    // Slots outside the table give the defaults.
    EXPECT_EQ(Value("gamepad_button_check", 12, kFace1), 0);
    EXPECT_EQ(Number("gamepad_is_connected", {-1}), 0);
    EXPECT_EQ(Text(Call("gamepad_get_guid", {99})), "device index out of range");
    // Slot 0 is inside the table but empty, which gives a different text from an index beyond the
    // table.
    EXPECT_EQ(Text(Call("gamepad_get_guid", {0})), "none");
}

TEST_F(Gamepads, DeadZonesAndThresholds) {
    const int32_t id = Attach(0x1234, 0x5678, 2, 2, 0);
    XInput_Load();
    Call("gamepad_set_axis_deadzone", {4, 0.2});
    const struct {
        double raw, expected;
    } cases[] = {{0.1, 0}, {0.2, 0}, {0.6, 0.5}, {-1, -1}, {0, 0}};
    for (const auto& c : cases) {
        SDL_JoystickSetVirtualAxis(Stick(id), 0, int16_t(std::lround(c.raw * 32767)));
        Frame();
        // Rounding to a 16-bit step shifts the raw value by about 0.00002, and the stretch
        // enlarges that by 1 / 0.8, well inside the tolerance.
        EXPECT_NEAR(Value("gamepad_axis_value", 4, kLeftX), c.expected, 1e-4) << c.raw;
    }
    // At a dead zone of 1 the stretch would have to divide by 1 - 1 = 0. The value is still
    // accepted, and a fully pushed stick must read -1.
    Call("gamepad_set_axis_deadzone", {4, 1});
    EXPECT_EQ(Number("gamepad_get_axis_deadzone", {4}), 1);
    SDL_JoystickSetVirtualAxis(Stick(id), 0, -32768);
    Frame();
    EXPECT_EQ(Value("gamepad_axis_value", 4, kLeftX), -1);

    g_ErrorSwallow = true;
    // The flag is cleared before each bad call, so that each check answers for its own call.
    g_ErrorSeen = false;
    Call("gamepad_set_axis_deadzone", {4, 1.5});
    EXPECT_TRUE(g_ErrorSeen);
    EXPECT_EQ(Number("gamepad_get_axis_deadzone", {4}), 1) << "the old value stays";
    g_ErrorSeen = false;
    Call("gamepad_set_button_threshold", {4, -0.1});
    EXPECT_TRUE(g_ErrorSeen);
    EXPECT_EQ(Number("gamepad_get_button_threshold", {4}), 0.5f);
    // The checks above are EXPECTs, which don't end the test, so this global is put back even when
    // one of them fails.
    g_ErrorSwallow = false;
}

TEST_F(Gamepads, PluggingPostsOneEventEachWayAndKeepsTheSlot) {
    Attach(0x1111, 0x0001, 4, 2, 0);
    XInput_Load();
    Frame();
    EXPECT_EQ(Connections(), (std::vector<std::string>{"gamepad discovered 4"}));

    const int32_t second = Attach(0x2222, 0x0002, 4, 2, 0);
    DeviceChange();
    Frame();
    EXPECT_EQ(Connections(), (std::vector<std::string>{"gamepad discovered 5"}));
    Detach(second);
    DeviceChange();
    // Two frames pass before the events are read, so a loss posted again on the second frame would
    // show up as an extra entry.
    Frame();
    Frame();
    EXPECT_EQ(Connections(), (std::vector<std::string>{"gamepad lost 5"}));
    EXPECT_EQ(Number("gamepad_is_connected", {5}), 0);
    EXPECT_EQ(Text(Call("gamepad_get_description", {5})), "");
    // The returning pad gets a new SDL instance id, yet it must take slot 5 again and not move on
    // to 6.
    Attach(0x2222, 0x0002, 4, 2, 0);
    DeviceChange();
    Frame();
    EXPECT_EQ(Connections(), (std::vector<std::string>{"gamepad discovered 5"}));
}

TEST_F(Gamepads, XInputClassControllersUseTheFirstFourSlots) {
    const int32_t id = Attach(0x045E, 0x028E, 11, 6, 1);
    EXPECT_EQ(XInput_Load(), 0) << "not listed among the other controllers";
    // No Frame runs between the load and this read: the event for an XInput slot is already
    // waiting, and the pads in slot 4 are checked after a Frame.
    EXPECT_EQ(Connections(), (std::vector<std::string>{"gamepad discovered 0"}));
    EXPECT_EQ(Text(Call("gamepad_get_description", {0})), "XInput STANDARD GAMEPAD");
    EXPECT_EQ(Number("gamepad_is_connected", {4}), 0);

    // Zero on this axis means half travel, so a released trigger has to be set to the bottom of
    // the range explicitly or it could count as pressed.
    SDL_JoystickSetVirtualAxis(Stick(id), 2, -32768); // left trigger released
    Frame();
    // The raw range -32768..32767 has no exact middle. Mapped onto -1..1, a raw 0 gives 2 * 32768
    // / 65535 - 1 = 1 / 65535, about 0.0000153.
    EXPECT_NEAR(Value("gamepad_axis_value", 0, kLeftX), 0.0000153, 1e-6) << "a centred stick";
    EXPECT_EQ(Value("gamepad_button_check", 0, kTriggerL), 0);

    SDL_JoystickSetVirtualButton(Stick(id), 0, 1);   // A
    SDL_JoystickSetVirtualAxis(Stick(id), 1, 32767); // left stick pushed down
    SDL_JoystickSetVirtualAxis(Stick(id), 2, 0);     // left trigger at half travel
    SDL_JoystickSetVirtualHat(Stick(id), 0, SDL_HAT_UP);
    Frame();
    EXPECT_EQ(Value("gamepad_button_check", 0, kFace1), 1);
    // XInput itself counts up as positive, so this pins the sign scripts see, the same as SDL's
    // raw axis.
    EXPECT_GT(Value("gamepad_axis_value", 0, kLeftY), 0.99) << "down reads positive";
    EXPECT_EQ(Value("gamepad_button_check", 0, kTriggerL), 1);
    EXPECT_EQ(Value("gamepad_button_check", 0, kPadUp), 1);
    EXPECT_EQ(Value("gamepad_button_check", 0, kPadDown), 0);
    EXPECT_EQ(Value("gamepad_button_check", 0, 32799), 0) << "no home button on XInput slots";
}

TEST_F(Gamepads, AMappingGivesTheStandardLayout) {
    const int32_t id = Attach(0x0F00, 0x0001, 4, 2, 0);
    XInput_Load();
    EXPECT_EQ(Text(Call("gamepad_get_guid", {4})), "03000000000f00000100000000000000");
    EXPECT_EQ(Text(Call("gamepad_get_description", {4})), "NES Controller")
        << "the built-in line names it";
    Frame();
    EXPECT_EQ(Value("gamepad_button_check", 4, kPadUp), 0);
    EXPECT_EQ(Value("gamepad_button_check", 4, kPadDown), 0);
    // Up and down are both mapped to axis 1, so a pull to the negative end must press up and leave
    // down alone.
    SDL_JoystickSetVirtualAxis(Stick(id), 1, -32768);
    SDL_JoystickSetVirtualButton(Stick(id), 1, 1);
    Frame();
    EXPECT_EQ(Value("gamepad_button_check", 4, kPadUp), 1);
    EXPECT_EQ(Value("gamepad_button_check", 4, kPadDown), 0);
    EXPECT_EQ(Value("gamepad_button_check", 4, kFace1), 1) << "a:b1";
    EXPECT_EQ(Number("gamepad_button_count", {4}), 28) << "every raw button is mapped";
    EXPECT_EQ(Number("gamepad_axis_count", {4}), 4);
    EXPECT_EQ(Text(Call("gamepad_get_mapping", {4})),
              "03000000000f00000100000000000000,NES Controller,platform:Windows,a:b1,b:b0,start:b3,"
              "dpup:a1,dpdown:a1,dpleft:a0,dpright:a0,back:b2,");

    Call("gamepad_remove_mapping", {4});
    EXPECT_EQ(Text(Call("gamepad_get_mapping", {4})), "no mapping");
    // The mapping text is gone as soon as it is removed, but the layout changes with the next read
    // of the pad, so a Frame is needed before the raw count of 4 shows.
    Frame();
    EXPECT_EQ(Number("gamepad_button_count", {4}), 4) << "the raw layout from the next read";

    // The GUID in the line, x, doesn't match the pad. The slot argument decides where the mapping
    // goes, and the text keeps the GUID as given.
    CallArgs("gamepad_test_mapping", {4, "x,Mine,a:b2,"});
    EXPECT_EQ(Text(Call("gamepad_get_mapping", {4})), "x,Mine,platform:Windows,a:b2,");
    SDL_JoystickSetVirtualButton(Stick(id), 2, 1);
    Frame();
    EXPECT_EQ(Value("gamepad_button_check", 4, kFace1), 1);
}

TEST_F(Gamepads, WithoutTheOtherControllersThereAreFourSlots) {
    // The setting has to be in place before XInput_Load, which lists the controllers. This pad is
    // not of the XInput class, so it gets no slot and posts no event.
    g_RunnerSettings.noDirectInput = true;
    Attach(0x1234, 0x5678, 2, 2, 0);
    XInput_Load();
    EXPECT_EQ(Number("gamepad_get_device_count"), 4);
    Frame();
    EXPECT_EQ(Connections(), (std::vector<std::string>{}));
}

// One line for the parser with the text it must write back and the startup console output. With a
// null written text the console is not compared.
struct ParseCase {
    const char* line;
    const char* written; // null: no mapping
    const char* console;
};

TEST(GamepadMappings, LinesParseAndWriteBack) {
    // No fixture here, so both consoles are captured by hand: a bad value is reported on the
    // startup console, a bad line in a text of lines on the runner's.
    CaptureConsole startup, runner;
    ConsoleSwap swapStartup(StartupConsole, &startup), swapRunner(RunnerConsole, &runner);
    // An unreadable value is reported and skipped, and an unknown name such as foo is skipped
    // silently. A repeated target keeps its last value, so a:b0 then a:b5 leaves b5. A field
    // without a colon ends the parse quietly, which is why b:b1 after it is missing.
    const ParseCase cases[] = {
        {"g,one comma only", nullptr, ""},
        {"g,Pad,a:z3,b:b2,foo:b1,", "g,Pad,platform:Windows,b:b2,",
         "Unable to parse gamepad mapping value - z3"},
        {"g,Pad,x:h0.4,y:h1.8,guide:h10.4,", "g,Pad,platform:Windows,x:h0.4,y:h1.8,guide:h10.0,",
         ""},
        {"g,Pad,platform:iOS,a:b0", "g,Pad,platform:Windows,a:b0,", ""},
        {"g,Pad,platform:Linux,a:b0,", "g,Pad,platform:linux,a:b0,", ""},
        {"g,Pad,a:b0,a:b5,leftx:a0~,lefttrigger:+a2,",
         "g,Pad,platform:Windows,a:b5,lefttrigger:a2,leftx:a0,", ""},
        {"g,Pad,a:b0,broken,b:b1,", "g,Pad,platform:Windows,a:b0,", ""},
    };
    for (const ParseCase& c : cases) {
        startup.text.clear();
        // The parser hands over a raw pointer, and the test owns it from here.
        std::unique_ptr<GamepadMapping> m(Gamepad_ParseMappingString(c.line));
        if (!c.written) {
            EXPECT_EQ(m, nullptr) << c.line;
            continue;
        }
        ASSERT_NE(m, nullptr) << c.line;
        EXPECT_EQ(m->ToString(), c.written) << c.line;
        EXPECT_EQ(startup.text, c.console) << c.line;
    }

    // A text of lines: comments skipped, a bad line reported, the later line of a GUID wins.
    const char text[] = "# Windows\r\n"
                        "0300000001000000,First,a:b0,\r\n"
                        "nonsense\n\n"
                        "0300000001000000,Second,a:b1,\n";
    // The length leaves out the terminating null. The count is of lines parsed, so the line that
    // replaces an earlier one with the same GUID still counts: 2 here, with one name left.
    EXPECT_EQ(Gamepad_ParseMapping(text, int32_t(sizeof text - 1)), 2);
    EXPECT_EQ(runner.text, "Unable to parse mapping string - nonsense\n");
    EXPECT_EQ(HardwareMappingList->controllerName, "Second");
    // The parsed lines went into a global list, which would otherwise carry over into later tests.
    Gamepad_FreeMappings();
}

TEST(GamepadMappings, TargetValuesFromRawInputs) {
    std::unique_ptr<GamepadMapping> m(Gamepad_ParseMappingString(
        "g,Pad,leftx:a0,lefttrigger:a2,righttrigger:+a2,dpup:h0.1,+lefty:h0.4,-lefty:h0.1,a:b3,"));
    const float axes[3] = {0.25f, 0, -0.5f};
    const float buttons[1] = {1};
    const int32_t hats[1] = {1};
    auto value = [&](int32_t target) {
        // The counts passed with the arrays bound the lookup: b3 with one button present must give
        // 0 and not read past the array.
        return getMappedPadValueForMappingInput(m.get(), target, axes, 3, buttons, 1, hats, 1);
    };
    EXPECT_FLOAT_EQ(value(16), 0.25f) << "leftx passes the raw axis";
    // Axis 2 is at -0.5, so the whole axis gives (-0.5 + 1) / 2 = 0.25, while the +a2 half used
    // for target 7 has nothing below zero to report.
    EXPECT_FLOAT_EQ(value(6), 0.25f) << "a whole axis as a trigger: (v + 1) / 2";
    EXPECT_FLOAT_EQ(value(7), 0.0f) << "+a2 below zero";
    EXPECT_FLOAT_EQ(value(12), 1.0f) << "hat 0 up";
    EXPECT_FLOAT_EQ(value(19), 0.0f) << "the positive half, at rest, decides";
    EXPECT_FLOAT_EQ(value(0), 0.0f) << "b3 beyond the buttons";
    EXPECT_FLOAT_EQ(value(1), 0.0f) << "unmapped";
}

} // namespace
