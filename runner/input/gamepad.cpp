// The Gamepad record: values, resizing, connection events and the read-out rules.
#include "runner/input/gamepad.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/data/async/async_request.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/input/gamepad_mapping.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kSystemEvent = 75;
// Backs the pointer that GetMappingString returns. All pads share it, so the next call on any pad
// overwrites the text or leaves the old pointer dangling.
std::string g_mappingText;

// The previous values move up even when next is null, so after such an update both sets are equal
// and no press or release shows. A non-null next must hold at least as many values as current.
template <class T> void Shift(std::vector<T>& previous, std::vector<T>& current, const T* next) {
    previous = current;
    if (next) std::copy(next, next + current.size(), current.begin());
}

} // namespace

Gamepad::Gamepad(int32_t buttons, int32_t axes, int32_t hats) {
    ResizeWithHats(buttons, axes, hats);
}

Gamepad::~Gamepad() {
    RemoveMapping();
    // The guid is released through MemoryManager, so whoever sets it must have allocated it there.
    MemoryManager::Free(guid);
}

float Gamepad::GetAxisValue(int32_t s) const {
    // Must come before the bit tests: a negative number has its high bits set and would look like
    // a selector with flags.
    if (s < 0) return 0.0f;
    if (s & SELECTOR_OTHER_KIND) {
        const int32_t index = s & ~SELECTOR_OTHER_KIND;
        return index < buttonCount ? buttons[size_t(index)] : 0.0f;
    }
    const float sign = (s & SELECTOR_NEGATE) ? -1.0f : 1.0f;
    const int32_t index = s & ~SELECTOR_NEGATE;
    if (index >= axisCount) return 0.0f;
    const float v = axes[size_t(index)];
    const float d = axisDeadzone;
    float r = v;
    // Beyond the dead zone the rest is stretched back to the full range, so the value starts from
    // 0 without a jump: with d = 0.2, -0.6 gives -(0.6 - 0.2) / 0.8 = -0.5, and 1 stays 1. A dead
    // zone of 1 is handled apart because the divisor would be 0.
    if (d > 0) {
        const float magnitude = std::fabs(v);
        const float direction = v < 0 ? -1.0f : 1.0f;
        if (magnitude < d)
            r = 0.0f;
        else if (d >= 1)
            r = direction;
        else
            r = direction * (magnitude - d) / (1 - d);
    }
    return r * sign;
}

float Gamepad::ButtonRule(int32_t s, bool previous) const {
    if (s < 0) return 0.0f;
    // One rule reads either set of values, which lets the press and release tests compare two
    // updates on equal terms.
    const std::vector<float>& b = previous ? previousButtons : buttons;
    const std::vector<float>& a = previous ? previousAxes : axes;
    if (!(s & SELECTOR_OTHER_KIND)) return s < buttonCount ? b[size_t(s)] : 0.0f;
    // The flags are peeled off until the axis number is left: 0x3001 becomes 0x2001, which marks
    // the negative half, and then axis 1. SELECTOR_IGNORED is dropped without effect.
    int32_t index = s & ~(SELECTOR_OTHER_KIND | SELECTOR_IGNORED);
    const bool negative = (index & SELECTOR_NEGATIVE_HALF) != 0;
    index &= ~SELECTOR_NEGATIVE_HALF;
    if (index >= axisCount) return 0.0f;
    const float v = a[size_t(index)];
    const float d = axisDeadzone;
    // The negative half reads as a positive amount, so it can be held against the button
    // threshold: with a dead zone of 0.2, -0.7 gives 0.7 and -0.1 gives 0.
    if (negative) return v < -d ? std::fabs(v) : 0.0f;
    return v > -d ? v : 0.0f;
}

float Gamepad::GetButtonValue(int32_t s) const {
    return ButtonRule(s, false);
}

bool Gamepad::IsButtonDown(int32_t s) const {
    // The sign test is needed although ButtonRule gives 0 for a negative selector: with a
    // threshold of 0, that 0 would count as down.
    return s >= 0 && ButtonRule(s, false) >= buttonThreshold;
}

bool Gamepad::IsButtonPressed(int32_t s) const {
    return s >= 0 && ButtonRule(s, false) >= buttonThreshold &&
           ButtonRule(s, true) < buttonThreshold;
}

bool Gamepad::IsButtonReleased(int32_t s) const {
    return s >= 0 && ButtonRule(s, false) < buttonThreshold &&
           ButtonRule(s, true) >= buttonThreshold;
}

int32_t Gamepad::GetButtonCount() const {
    return connected ? buttonCount : 0;
}

int32_t Gamepad::GetAxisCount() const {
    return connected ? axisCount : 0;
}

int32_t Gamepad::GetHatCount() const {
    return connected ? hatCount : 0;
}

int32_t Gamepad::GetHatValue(int32_t hat) const {
    return hat >= 0 && hat < hatCount ? hats[size_t(hat)] : 0;
}

void Gamepad::SetConnected(bool now) {
    // The event is posted only on a change, while the clearing below runs on every call with
    // false.
    if (now != connected) {
        connected = now;
        const int32_t slot = Gamepad_FindSlot(this);
        Async_PostEvent(DsMap_Create(2, "event_type", 0.0,
                                     now ? "gamepad discovered" : "gamepad lost", "pad_index",
                                     double(slot), nullptr),
                        kSystemEvent);
    }
    if (now) return;
    // Previous values are cleared along with the current ones, so with a threshold above 0 a
    // button held when the pad is lost does not show up as released.
    for (auto* values : {&buttons, &previousButtons, &axes, &previousAxes})
        std::fill(values->begin(), values->end(), 0.0f);
    std::fill(hats.begin(), hats.end(), 0);
    std::fill(previousHats.begin(), previousHats.end(), 0);
}

void Gamepad::SetDescription(const char* text) {
    // Only the 511 bytes that can be stored are compared, so a longer text with the same beginning
    // counts as unchanged.
    if (!text || std::strncmp(text, description, sizeof description - 1) == 0) return;
    std::strncpy(description, text, sizeof description - 1);
    // strncpy writes no terminator when the text fills the whole count.
    description[sizeof description - 1] = '\0';
}

void Gamepad::SetVibration(float left, float right) {
    vibrationLeft = std::clamp(left, 0.0f, 1.0f);
    vibrationRight = std::clamp(right, 0.0f, 1.0f);
}

// Each call makes one step for the press and release tests. Calling it twice before a script looks
// would hide a press that arrived with the first call.
void Gamepad::Update(const float* newButtons, const float* newAxes) {
    Shift(previousButtons, buttons, newButtons);
    Shift(previousAxes, axes, newAxes);
}

void Gamepad::UpdateWithHats(const float* newButtons, const float* newAxes,
                             const int32_t* newHats) {
    Update(newButtons, newAxes);
    Shift(previousHats, hats, newHats);
}

void Gamepad::Resize(int32_t newButtons, int32_t newAxes) {
    ResizeWithHats(newButtons, newAxes, hatCount);
}

void Gamepad::ResizeWithHats(int32_t newButtons, int32_t newAxes, int32_t newHats) {
    // Negative counts become 0 here, as the conversion to size_t below would turn them into huge
    // sizes.
    buttonCount = std::max(newButtons, 0);
    axisCount = std::max(newAxes, 0);
    hatCount = std::max(newHats, 0);
    // The vectors must stay as long as the counts, because the read-outs check an index against
    // the counts alone. Values that still fit are kept and new places start at 0.
    buttons.resize(size_t(buttonCount));
    previousButtons.resize(size_t(buttonCount));
    axes.resize(size_t(axisCount));
    previousAxes.resize(size_t(axisCount));
    hats.resize(size_t(hatCount));
    previousHats.resize(size_t(hatCount));
}

void Gamepad::TestMapping(const char* line) {
    // The old mapping goes first, so a line that fails to parse leaves the pad without one instead
    // of with the old one.
    RemoveMapping();
    mapping = Gamepad_ParseMappingString(line);
}

void Gamepad::RemoveMapping() {
    // A mapping marked inList belongs to the hardware list and may be in use by other pads, so
    // only the pointer is dropped.
    if (mapping && !mapping->inList) delete mapping;
    mapping = nullptr;
}

const char* Gamepad::GetMappingString() {
    g_mappingText = mapping ? mapping->ToString() : "";
    return g_mappingText.c_str();
}
