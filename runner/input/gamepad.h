// One game controller: current and previous button, axis and hat values, its mapping, and the
// read-out rules (dead zone, button threshold, half axes, inversion) on selectors.
#pragma once

#include <cstdint>
#include <vector>

struct GamepadMapping;

// Selector bits: an axis read of a button, the negative half of an axis read as a button, and
// an inverted axis.
constexpr int32_t SELECTOR_OTHER_KIND = 0x1000;
constexpr int32_t SELECTOR_NEGATIVE_HALF = 0x2000;
constexpr int32_t SELECTOR_IGNORED = 0x4000;
constexpr int32_t SELECTOR_NEGATE = 0x8000;

class Gamepad {
  public:
    Gamepad(int32_t buttons, int32_t axes, int32_t hats = 0);
    ~Gamepad();
    Gamepad(const Gamepad&) = delete;
    Gamepad& operator=(const Gamepad&) = delete;

    bool connected = false;
    int32_t buttonCount = 0;
    int32_t axisCount = 0;
    int32_t hatCount = 0;
    std::vector<float> previousButtons;
    std::vector<float> buttons;
    std::vector<float> axes;
    std::vector<float> previousAxes;
    std::vector<int32_t> hats;
    std::vector<int32_t> previousHats;
    GamepadMapping* mapping = nullptr; // shared (in the hardware list) or owned
    char* guid = nullptr;              // owned; null for XInput slots
    float buttonThreshold = 0.5f;
    float axisDeadzone = 0.0f;
    float vibrationLeft = 0.0f;
    float vibrationRight = 0.0f;
    char description[512] = {};

    float GetAxisValue(int32_t selector) const;
    float GetButtonValue(int32_t selector) const;
    bool IsButtonDown(int32_t selector) const;
    bool IsButtonPressed(int32_t selector) const;
    bool IsButtonReleased(int32_t selector) const;
    // 0 while not connected.
    int32_t GetButtonCount() const;
    int32_t GetAxisCount() const;
    int32_t GetHatCount() const;
    // The hat's bits; 0 out of range.
    int32_t GetHatValue(int32_t hat) const;
    const char* GetGUID() const { return guid; }
    // A change posts "gamepad discovered" or "gamepad lost"; disconnecting clears every value.
    void SetConnected(bool connected);
    // Copies the text (cut to 511 bytes); null is ignored.
    void SetDescription(const char* text);
    void SetVibration(float left, float right);
    // Current values become previous, then the new ones are copied in (null keeps a kind).
    void Update(const float* newButtons, const float* newAxes);
    void UpdateWithHats(const float* newButtons, const float* newAxes, const int32_t* newHats);
    void Resize(int32_t buttons, int32_t axes);
    void ResizeWithHats(int32_t buttons, int32_t axes, int32_t hats);
    // The pad's private mapping from a line (the line failing leaves none).
    void TestMapping(const char* line);
    // Drops the mapping: a private one is freed, a shared one let go.
    void RemoveMapping();
    // The mapping as a line; empty without one.
    const char* GetMappingString();

  private:
    float ButtonRule(int32_t selector, bool previous) const;
};

// The slot of a pad in the slot table, -1 when it is in none.
int32_t Gamepad_FindSlot(const Gamepad* pad);
