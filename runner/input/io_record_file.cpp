// The frame file of -record and -playback: 17 fields of the frame level, little-endian, no
// header and no padding.
#include "runner/input/io_record_file.h"

#include "runner/code/settings/runner_settings.h"
#include "runner/input/io_state.h"

#include <cstdio>
#include <cstring>

namespace {

// Stores the frame level of g_IOState as a stream of equal-sized records, one per frame, and loads
// it back. A record has no tags or lengths, so IO_EncodeRecordFrame and IO_DecodeRecordFrame must
// go through the same fields in the same order and widths. This handle is shared by opening,
// closing, reading and writing; while it is null, reading and writing do nothing.
// IO_OpenRecordFile has to run first, as it chooses between the two modes.
FILE* g_file = nullptr;

class RecordWriter {
  public:
    std::vector<uint8_t> bytes;
    void Bytes(const uint8_t* p, size_t n) { bytes.insert(bytes.end(), p, p + n); }
    void U32(uint32_t v) {
        // Low byte first whatever the machine's own order: 0x0102 is stored as 02 01 00 00.
        for (int32_t i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
};

// Walks a raw pointer with no end check, so the caller must supply INPUT_RECORD_FRAME_SIZE bytes.
class RecordReader {
  public:
    explicit RecordReader(const uint8_t* p) : m_p(p) {}
    void Bytes(uint8_t* out, size_t n) {
        std::memcpy(out, m_p, n);
        m_p += n;
    }
    uint32_t U32() {
        uint32_t v = 0;
        for (int32_t i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(m_p[i]) << (8 * i);
        m_p += 4;
        return v;
    }
    int32_t S32() { return static_cast<int32_t>(U32()); }

  private:
    const uint8_t* m_p;
};

} // namespace

// The sizes add up to INPUT_RECORD_FRAME_SIZE: 4 for the character, 4100 for the text, 8 for two
// keys, 768 for key flags, 80 for last and current buttons, 150 for button flags, 20 for wheels
// and 16 for positions make 5146. A changed field or array size changes the format and that
// constant.
std::vector<uint8_t> IO_EncodeRecordFrame() {
    const InputState& s = g_IOState;
    RecordWriter w;
    w.U32(static_cast<uint32_t>(s.lastChar));
    // Writes all 1025 entries, not just the typed part, to keep the record's size fixed.
    for (uint32_t c : s.keyboardString)
        w.U32(c);
    w.U32(static_cast<uint32_t>(s.lastKey));
    w.U32(static_cast<uint32_t>(s.currentKey));
    w.Bytes(s.keyHeld, IO_KEY_COUNT);
    // Released comes before pressed here, and for the buttons below; the decoder relies on that
    // order.
    w.Bytes(s.keyReleased, IO_KEY_COUNT);
    w.Bytes(s.keyPressed, IO_KEY_COUNT);
    for (int32_t v : s.lastButton)
        w.U32(static_cast<uint32_t>(v));
    for (int32_t v : s.currentButton)
        w.U32(static_cast<uint32_t>(v));
    w.Bytes(&s.buttonHeld[0][0], sizeof s.buttonHeld);
    w.Bytes(&s.buttonReleased[0][0], sizeof s.buttonReleased);
    w.Bytes(&s.buttonPressed[0][0], sizeof s.buttonPressed);
    w.Bytes(s.wheelUp, IO_DEVICE_COUNT);
    w.Bytes(s.wheelDown, IO_DEVICE_COUNT);
    w.U32(static_cast<uint32_t>(s.cursorX));
    w.U32(static_cast<uint32_t>(s.cursorY));
    w.U32(static_cast<uint32_t>(s.mouseX));
    w.U32(static_cast<uint32_t>(s.mouseY));
    return w.bytes;
}

void IO_DecodeRecordFrame(const uint8_t* record) {
    // Only the frame level is filled; the message level and the key map keep their values.
    InputState& s = g_IOState;
    RecordReader r(record);
    s.lastChar = r.S32();
    for (uint32_t& c : s.keyboardString)
        c = r.U32();
    // The text stays terminated whatever the record holds.
    s.keyboardString[IO_KEYBOARD_STRING_SIZE - 1] = 0;
    s.lastKey = r.S32();
    s.currentKey = r.S32();
    r.Bytes(s.keyHeld, IO_KEY_COUNT);
    r.Bytes(s.keyReleased, IO_KEY_COUNT);
    r.Bytes(s.keyPressed, IO_KEY_COUNT);
    for (int32_t& v : s.lastButton)
        v = r.S32();
    for (int32_t& v : s.currentButton)
        v = r.S32();
    r.Bytes(&s.buttonHeld[0][0], sizeof s.buttonHeld);
    r.Bytes(&s.buttonReleased[0][0], sizeof s.buttonReleased);
    r.Bytes(&s.buttonPressed[0][0], sizeof s.buttonPressed);
    r.Bytes(s.wheelUp, IO_DEVICE_COUNT);
    r.Bytes(s.wheelDown, IO_DEVICE_COUNT);
    s.cursorX = r.S32();
    s.cursorY = r.S32();
    s.mouseX = r.S32();
    s.mouseY = r.S32();
}

void IO_OpenRecordFile() {
    // Start-up starts the input twice: a second open would truncate a recording, and would lose
    // a pipe's writer and wait for a new one.
    if (g_file) return;
    RunnerSettings& settings = g_RunnerSettings;
    if (settings.recordFile.empty() || (!settings.record && !settings.playback)) return;
    if (settings.playback) {
        // Keeps IO_RecordFileWrite from writing to a file opened for reading.
        settings.record = false;
        g_file = std::fopen(settings.recordFile.c_str(), "rb");
    } else {
        // This mode empties an existing file.
        g_file = std::fopen(settings.recordFile.c_str(), "w+b");
    }
    // setvbuf has to be called before the first read or write on the stream.
    if (g_file) std::setvbuf(g_file, nullptr, _IONBF, 0);
}

void IO_CloseRecordFile() {
    if (g_file) std::fclose(g_file);
    // Null again, so that IO_OpenRecordFile can open a file later.
    g_file = nullptr;
}

bool IO_PlaybackFileOn() {
    return g_RunnerSettings.playback;
}

void IO_PlaybackFileRead() {
    if (!g_file || std::feof(g_file)) return;
    uint8_t record[INPUT_RECORD_FRAME_SIZE];
    // A short read leaves the frame level as the last record set it, apart from the flags
    // IO_UpdateFrame has emptied.
    if (std::fread(record, 1, sizeof record, g_file) != sizeof record) return;
    IO_DecodeRecordFrame(record);
}

void IO_RecordFileWrite() {
    if (!g_RunnerSettings.record || !g_file) return;
    const std::vector<uint8_t> record = IO_EncodeRecordFrame();
    std::fwrite(record.data(), 1, record.size(), g_file);
    std::fflush(g_file);
}
