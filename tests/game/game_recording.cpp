// Encodes a built recording in the runner's frame-record layout.
#include "tests/game/game_recording.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr size_t kRecordSize = CRecordEncoder::kRecordSize;
// One slot is kept for the terminating zero, so at most 1024 code points are stored; the field
// spans 4 * 1025 = 4100 bytes and puts kLastKey at 4104.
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
// The button and wheel fields have room for ten devices, but the encoder fills only device 0; the
// rest stay zero.
constexpr size_t kCurrentButton = kLastButton + 4 * kDevices;
constexpr size_t kButtonHeld = kCurrentButton + 4 * kDevices;
constexpr size_t kButtonReleased = kButtonHeld + kDevices * kButtons;
constexpr size_t kButtonPressed = kButtonReleased + kDevices * kButtons;
constexpr size_t kWheelUp = kButtonPressed + kDevices * kButtons;
constexpr size_t kWheelDown = kWheelUp + kDevices;
constexpr size_t kCursor = kWheelDown + kDevices;
constexpr size_t kMouse = kCursor + 8;
static_assert(kMouse + 8 == kRecordSize);

// Shifting the unsigned value gives little-endian bytes on any host: -2 becomes FE FF FF FF.
void Put32(uint8_t* at, int32_t value) {
    for (int32_t i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

int32_t Get32(const uint8_t* at) {
    uint32_t value = 0;
    for (int32_t i = 0; i < 4; ++i)
        value |= uint32_t(at[i]) << (8 * i);
    return int32_t(value);
}

} // namespace

CGameRecording::CGameRecording(int32_t frames)
    : m_frames(static_cast<size_t>(std::max(frames, 1))) {}

// Spans are clipped to the recording, so from -2 with count 5 marks frames 0 to 2. Presses are
// worked out later in CRecordEncoder::Next, so two spans that touch make one long hold with no
// release between them.
void CGameRecording::Hold(int32_t key, int32_t from, int32_t count) {
    for (int32_t f = std::max(from, 0); f < from + count && f < int32_t(m_frames.size()); ++f)
        m_frames[size_t(f)].keys[key & 255] = 1;
}

void CGameRecording::HoldButton(int32_t button, int32_t from, int32_t count) {
    if (button < 1 || button > int32_t(kButtons)) return;
    for (int32_t f = std::max(from, 0); f < from + count && f < int32_t(m_frames.size()); ++f)
        m_frames[size_t(f)].buttons[button - 1] = 1;
}

// Overwrites the position on all later frames too, so calls must go in rising frame order: a later
// call for an earlier frame wipes out the moves after it.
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
        // The mask keeps the lead byte's payload bits. For C3 A9 the length is 2, C3 & 1F gives 3,
        // and 3 << 6 | 29 gives E9.
        int32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
        i += length;
        // Characters that fall before frame 0 are used up but not stored: typing "abc" from frame
        // -2 leaves just the c, on frame 0.
        if (frame >= 0) m_frames[size_t(frame)].typed = code;
    }
}

// Needs a full record at last. The wheel and typed fields of m_before are not restored, since Next
// reads only keys and buttons from it.
CRecordEncoder::CRecordEncoder(const uint8_t* last) {
    m_lastChar = Get32(last + kLastChar);
    for (size_t i = 0; i + 1 < kStringSize && Get32(last + kString + 4 * i) != 0; ++i)
        m_text.push_back(Get32(last + kString + 4 * i));
    m_lastKey = Get32(last + kLastKey);
    m_lastButton = Get32(last + kLastButton);
    std::copy(last + kKeyHeld, last + kKeyHeld + 256, m_before.keys);
    std::copy(last + kButtonHeld, last + kButtonHeld + kButtons, m_before.buttons);
    m_before.x = Get32(last + kMouse);
    m_before.y = Get32(last + kMouse + 4);
}

std::vector<uint8_t> CRecordEncoder::Next(const CRecordedInput& now) {
    std::vector<uint8_t> out(kRecordSize, 0);
    uint8_t* r = out.data();
    if (now.typed) {
        m_lastChar = now.typed;
        // The cap leaves the last slot zero, which the constructor relies on to find the end. Once
        // the text is full, m_lastChar still changes.
        if (m_text.size() + 1 < kStringSize) m_text.push_back(now.typed);
    }
    Put32(r + kLastChar, m_lastChar);
    for (size_t i = 0; i < m_text.size(); ++i)
        Put32(r + kString + 4 * i, m_text[i]);
    int32_t currentKey = 0;
    for (int32_t k = 0; k < 256; ++k) {
        r[kKeyHeld + size_t(k)] = now.keys[k];
        r[kKeyPressed + size_t(k)] = now.keys[k] && !m_before.keys[k];
        r[kKeyReleased + size_t(k)] = !now.keys[k] && m_before.keys[k];
        // With several keys down the highest code wins: 37 and 65 held give 65. m_lastKey picks
        // among new presses the same way, but keeps its value on frames without one.
        if (now.keys[k]) currentKey = k;
        if (now.keys[k] && !m_before.keys[k]) m_lastKey = k;
    }
    Put32(r + kLastKey, m_lastKey);
    Put32(r + kCurrentKey, currentKey);
    int32_t currentButton = 0;
    for (size_t b = 0; b < kButtons; ++b) {
        r[kButtonHeld + b] = now.buttons[b];
        r[kButtonPressed + b] = now.buttons[b] && !m_before.buttons[b];
        r[kButtonReleased + b] = !now.buttons[b] && m_before.buttons[b];
        if (now.buttons[b]) currentButton = int32_t(b) + 1;
        if (now.buttons[b] && !m_before.buttons[b]) m_lastButton = int32_t(b) + 1;
    }
    Put32(r + kLastButton, m_lastButton);
    Put32(r + kCurrentButton, currentButton);
    r[kWheelUp] = now.wheelUp;
    r[kWheelDown] = now.wheelDown;
    Put32(r + kCursor, now.x);
    Put32(r + kCursor + 4, now.y);
    Put32(r + kMouse, now.x);
    Put32(r + kMouse + 4, now.y);
    // Must come after the comparisons above, which need the previous frame's state.
    m_before = now;
    return out;
}

std::vector<uint8_t> CGameRecording::Encode() const {
    std::vector<uint8_t> out;
    out.reserve(kRecordSize * m_frames.size());
    CRecordEncoder encoder;
    for (const CRecordedInput& frame : m_frames) {
        const std::vector<uint8_t> record = encoder.Next(frame);
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

bool CGameRecording::Write(const std::string& path) const {
    const std::vector<uint8_t> bytes = Encode();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; its result also
    // counts, because buffered data may fail to reach the disk only then.
    return std::fclose(file) == 0 && whole;
}
