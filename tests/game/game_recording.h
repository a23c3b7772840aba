// An input recording for the runner's -playback, built in the test: keys and mouse buttons held
// over spans of frames, the mouse moved, text typed. Written in the runner's frame-record layout
// (one 5,146-byte record per frame, little-endian), with pressed and released worked out from
// what is held on the frame before.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One frame's input.
struct CRecordedInput {
    uint8_t keys[256] = {};
    uint8_t buttons[5] = {};
    bool wheelUp = false;
    bool wheelDown = false;
    int32_t x = 0;
    int32_t y = 0;
    int32_t typed = 0; // the code point typed on this frame, 0 for none
};

// Encodes frames one after another, carrying over what a record keeps from the frames before it
// (the typed text, the last key, button and character, and what was held for pressed and
// released).
class CRecordEncoder {
  public:
    static constexpr size_t kRecordSize = 5146;
    CRecordEncoder() = default;
    // Goes on after a record written before, as if it had been encoded here.
    explicit CRecordEncoder(const uint8_t* last);
    // The frame's record, kRecordSize bytes.
    std::vector<uint8_t> Next(const CRecordedInput& now);

  private:
    CRecordedInput m_before;
    std::vector<int32_t> m_text;
    int32_t m_lastChar = 0;
    int32_t m_lastKey = 0;
    int32_t m_lastButton = 0;
};

class CGameRecording {
  public:
    // Frames of the recording; the last frame's input stays once playback runs out.
    explicit CGameRecording(int32_t frames);
    // A virtual key (vk_* / ord()) held on frames [from, from + count).
    void Hold(int32_t key, int32_t from, int32_t count);
    // A mouse button (1 left, 2 right, 3 middle) held on frames [from, from + count).
    void HoldButton(int32_t button, int32_t from, int32_t count);
    // The mouse at (x, y) in the window from that frame on.
    void MouseAt(int32_t frame, int32_t x, int32_t y);
    // The wheel turned once on that frame.
    void Wheel(int32_t frame, bool up);
    // The text typed one character per frame from that frame on (UTF-8, one code point a frame).
    void Type(int32_t frame, const std::string& text);
    int32_t Frames() const { return int32_t(m_frames.size()); }
    const CRecordedInput& At(int32_t frame) const { return m_frames.at(size_t(frame)); }
    // The records, and the file written whole; false when it could not be written.
    std::vector<uint8_t> Encode() const;
    bool Write(const std::string& path) const;

  private:
    std::vector<CRecordedInput> m_frames;
};
