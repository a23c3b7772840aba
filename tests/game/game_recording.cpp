// Encodes a built recording in the runner's frame-record layout.
#include "tests/game/game_recording.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr size_t kRecordSize = 5146;
constexpr size_t kStringSize = 1025; // code points of the typed text with its terminator
constexpr size_t kDevices = 10;
constexpr size_t kButtons = 5;

// Field offsets of one record.
constexpr size_t kLastChar = 0;
constexpr size_t kString = 4;
constexpr size_t kLastKey = kString + 4 * kStringSize;
constexpr size_t kCurrentKey = kLastKey + 4;
constexpr size_t kKeyHeld = kCurrentKey + 4;
constexpr size_t kKeyReleased = kKeyHeld + 256;
constexpr size_t kKeyPressed = kKeyReleased + 256;
constexpr size_t kLastButton = kKeyPressed + 256;
constexpr size_t kCurrentButton = kLastButton + 4 * kDevices;
constexpr size_t kButtonHeld = kCurrentButton + 4 * kDevices;
constexpr size_t kButtonReleased = kButtonHeld + kDevices * kButtons;
constexpr size_t kButtonPressed = kButtonReleased + kDevices * kButtons;
constexpr size_t kWheelUp = kButtonPressed + kDevices * kButtons;
constexpr size_t kWheelDown = kWheelUp + kDevices;
constexpr size_t kCursor = kWheelDown + kDevices;
constexpr size_t kMouse = kCursor + 8;
static_assert(kMouse + 8 == kRecordSize);

void Put32(uint8_t* at, int32_t value) {
    for (int32_t i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

} // namespace

CGameRecording::CGameRecording(int32_t frames) : m_frames(static_cast<size_t>(std::max(frames, 1))) {}

void CGameRecording::Hold(int32_t key, int32_t from, int32_t count) {
    for (int32_t f = std::max(from, 0); f < from + count && f < int32_t(m_frames.size()); ++f)
        m_frames[size_t(f)].keys[key & 255] = 1;
}

void CGameRecording::HoldButton(int32_t button, int32_t from, int32_t count) {
    if (button < 1 || button > int32_t(kButtons)) return;
    for (int32_t f = std::max(from, 0); f < from + count && f < int32_t(m_frames.size()); ++f)
        m_frames[size_t(f)].buttons[button - 1] = 1;
}

void CGameRecording::MouseAt(int32_t frame, int32_t x, int32_t y) {
    for (size_t f = size_t(std::max(frame, 0)); f < m_frames.size(); ++f) {
        m_frames[f].x = x;
        m_frames[f].y = y;
    }
}

void CGameRecording::Wheel(int32_t frame, bool up) {
    if (frame < 0 || frame >= int32_t(m_frames.size())) return;
    (up ? m_frames[size_t(frame)].wheelUp : m_frames[size_t(frame)].wheelDown) = true;
}

void CGameRecording::Type(int32_t frame, const std::string& text) {
    for (size_t i = 0; i < text.size() && frame < int32_t(m_frames.size()); ++frame) {
        const auto lead = static_cast<uint8_t>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        int32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
        i += length;
        if (frame >= 0) m_frames[size_t(frame)].typed = code;
    }
}

std::vector<uint8_t> CGameRecording::Encode() const {
    std::vector<uint8_t> out(kRecordSize * m_frames.size(), 0);
    const CFrame none;
    std::vector<int32_t> text;
    int32_t lastChar = 0, lastKey = 0, lastButton = 0;
    for (size_t f = 0; f < m_frames.size(); ++f) {
        const CFrame& now = m_frames[f];
        const CFrame& before = f == 0 ? none : m_frames[f - 1];
        uint8_t* r = &out[f * kRecordSize];
        if (now.typed) {
            lastChar = now.typed;
            if (text.size() + 1 < kStringSize) text.push_back(now.typed);
        }
        Put32(r + kLastChar, lastChar);
        for (size_t i = 0; i < text.size(); ++i)
            Put32(r + kString + 4 * i, text[i]);
        int32_t currentKey = 0;
        for (int32_t k = 0; k < 256; ++k) {
            r[kKeyHeld + size_t(k)] = now.keys[k];
            r[kKeyPressed + size_t(k)] = now.keys[k] && !before.keys[k];
            r[kKeyReleased + size_t(k)] = !now.keys[k] && before.keys[k];
            if (now.keys[k]) currentKey = k;
            if (now.keys[k] && !before.keys[k]) lastKey = k;
        }
        Put32(r + kLastKey, lastKey);
        Put32(r + kCurrentKey, currentKey);
        int32_t currentButton = 0;
        for (size_t b = 0; b < kButtons; ++b) {
            r[kButtonHeld + b] = now.buttons[b];
            r[kButtonPressed + b] = now.buttons[b] && !before.buttons[b];
            r[kButtonReleased + b] = !now.buttons[b] && before.buttons[b];
            if (now.buttons[b]) currentButton = int32_t(b) + 1;
            if (now.buttons[b] && !before.buttons[b]) lastButton = int32_t(b) + 1;
        }
        Put32(r + kLastButton, lastButton);
        Put32(r + kCurrentButton, currentButton);
        r[kWheelUp] = now.wheelUp;
        r[kWheelDown] = now.wheelDown;
        Put32(r + kCursor, now.x);
        Put32(r + kCursor + 4, now.y);
        Put32(r + kMouse, now.x);
        Put32(r + kMouse + 4, now.y);
    }
    return out;
}

bool CGameRecording::Write(const std::string& path) const {
    const std::vector<uint8_t> bytes = Encode();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && whole;
}
