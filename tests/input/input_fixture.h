// The input tests' fixture: the main window on the window layer's fake backend, the input
// game loaded through the real loader with its events logging, and built-ins called through
// the registry.
#pragma once

#include "tests/platform/window_fake_backend.h"

#include "runner/core/values/rvalue.h"
#include "runner/run/rooms/room.h"
#include "tests/core/capture_console.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CInstance;

// A ds_map's entries by key: a number, or a text.
struct MapValue {
    double real = 0;
    std::string text;
};
using MapSnapshot = std::map<std::string, MapValue>;
MapSnapshot Map_Snapshot(int32_t index);

// What the game's events logged: "<type>.<subtype> i<id>".
extern std::vector<std::string> g_InputLog;
// The event_data map of each logged event that had one, with its log line.
extern std::vector<std::pair<std::string, MapSnapshot>> g_InputEventMaps;

class InputTest : public WindowLayerTest {
  protected:
    CWindow* window = nullptr;
    uint32_t id = 0;
    CaptureConsole runner;
    CaptureConsole startup;
    CRoom room;
    std::vector<CInstance*> instances;

    void SetUp() override;
    void TearDown() override;

    // Events as the window layer receives them, then the queue pumped into the window.
    void Events(std::initializer_list<OsEvent> events);
    void Key(uint16_t usage, bool down, bool repeat = false, uint16_t modifiers = 0);
    void Button(OsMouseButton button, bool down, int32_t x, int32_t y);
    void Move(int32_t x, int32_t y);
    void Wheel(float notches);
    void Touch(OsTouchPhase phase, int64_t finger, int32_t x, int32_t y);
    // One frame's input: the state fixed, then the keyboard and mouse passes.
    void Frame();
    // The log since the last call.
    std::vector<std::string> TakeLog();
    // An instance of the object in the room; one with a box takes a 20 x 20 sprite at (x, y).
    CInstance* Make(int32_t object, float x = 0.0f, float y = 0.0f);
    // Calls a built-in by name with number or text arguments; the result is kept until the
    // test ends.
    const RValue* Call(const char* name, std::initializer_list<double> args = {});
    const RValue* CallText(const char* name, const char* text);
    // A number or a text argument.
    struct Arg {
        Arg(double d) : number(d) {}
        Arg(const char* t) : text(t) {}
        double number = 0;
        const char* text = nullptr;
    };
    const RValue* CallArgs(const char* name, std::initializer_list<Arg> args);
    double Number(const char* name, std::initializer_list<double> args = {});
    // The asynchronous events posted since the last call: subtype and map, delivered now.
    std::vector<std::pair<int32_t, MapSnapshot>> TakeAsync();
    // The save area of the game (ends in '/').
    std::string SaveFolder() const;
    // The text a built-in returned.
    static std::string Text(const RValue* value);

  private:
    std::optional<ConsoleSwap> m_swapRunner;
    std::optional<ConsoleSwap> m_swapStartup;
    std::vector<std::unique_ptr<RValue>> m_results;
    int32_t m_sprite = -1;
    std::string m_root;
};
