// The buffer recorder: a header with the random generator's state, then per frame the recorded
// pointer devices and keyboard as 32-bit values, compressed whole into a save-area file.
#include "runner/input/input_playback.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/core/util/random.h"
#include "runner/data/async/async_request.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_record.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/data/files/load_save.h"
#include "runner/input/io_state.h"

#include <string>
#include <vector>

// Records chosen input state into a growing buffer and plays it back into g_IOState. Recording
// runs through StartRecording, RecordFrame per frame and Save; playback through Load,
// StartPlayback and PlayFrame per frame. Both share the one InputPlayback object, including flags
// and frameCount, and neither start function sets its flag while the other mode is active. Frames
// carry no markers or lengths, so AppendFrame, ApplyFrame and FrameValues must agree exactly on
// the layout. The generator state in the header lets a game draw the same random numbers again.
InputPlayback g_InputPlayback;

namespace {

constexpr int32_t kSystemEvent = 75;
// Values per recorded device, and of the keyboard.
constexpr int32_t kDeviceValues = 21;
// Must match what AppendFrame writes: 2 key codes, 3 states per key and 3 any-key flags, so 2 + 3
// * 256 + 3 = 773 with 256 keys. The device figure likewise is 4 + 3 * 5 + 2 = 21 with five
// buttons.
constexpr int32_t kKeyboardValues = 773;

// The all-devices bit wins over the device 0 bit, so flags 3 cover device 0 once and not twice.
int32_t DeviceCount(int32_t flags) {
    if (flags & PLAYBACK_FLAG_DEVICES) return IO_DEVICE_COUNT;
    return (flags & PLAYBACK_FLAG_DEVICE0) ? 1 : 0;
}

// Flags 6, for example, give 10 * 21 + 773 = 983 values, or 3932 bytes a frame.
int32_t FrameValues(int32_t flags) {
    return DeviceCount(flags) * kDeviceValues +
           ((flags & PLAYBACK_FLAG_KEYBOARD) ? kKeyboardValues : 0);
}

// Writes each item as 32 bits in the order ApplyFrame reads it. A change here needs the same
// change there and in the value counts, and existing recordings would be misread unless the
// version number moves too.
void AppendFrame(BufferRecordWriter& out, int32_t flags) {
    const InputState& s = g_IOState;
    for (int32_t d = 0; d < DeviceCount(flags); ++d) {
        out.S32(s.deviceX[d]);
        out.S32(s.deviceY[d]);
        out.S32(s.lastButton[d]);
        out.S32(s.currentButton[d]);
        for (int32_t b = 0; b < IO_MOUSE_BUTTON_COUNT; ++b) {
            out.S32(s.buttonHeld[d][b]);
            out.S32(s.buttonReleased[d][b]);
            out.S32(s.buttonPressed[d][b]);
        }
        out.S32(s.wheelUp[d]);
        out.S32(s.wheelDown[d]);
    }
    if (!(flags & PLAYBACK_FLAG_KEYBOARD)) return;
    out.S32(s.lastKey);
    out.S32(s.currentKey);
    for (int32_t k = 0; k < IO_KEY_COUNT; ++k) {
        out.S32(s.keyHeld[k]);
        out.S32(s.keyReleased[k]);
        out.S32(s.keyPressed[k]);
    }
    out.S32(s.anyKeyPressed);
    out.S32(s.anyKeyReleased);
    out.S32(s.anyKeyHeld);
}

// Brings a value from a file down to 0 or 1; a plain cast to a byte would turn 256, for one, into
// 0.
uint8_t Flag(int32_t value) {
    return value != 0 ? 1 : 0;
}

// Applies one frame of values read whole.
void ApplyFrame(const std::vector<int32_t>& v, int32_t flags) {
    InputState& s = g_IOState;
    size_t at = 0;
    for (int32_t d = 0; d < DeviceCount(flags); ++d) {
        s.deviceX[d] = v[at++];
        s.deviceY[d] = v[at++];
        s.lastButton[d] = v[at++];
        s.currentButton[d] = v[at++];
        for (int32_t b = 0; b < IO_MOUSE_BUTTON_COUNT; ++b) {
            s.buttonHeld[d][b] = Flag(v[at++]);
            s.buttonReleased[d][b] = Flag(v[at++]);
            s.buttonPressed[d][b] = Flag(v[at++]);
        }
        s.wheelUp[d] = Flag(v[at++]);
        s.wheelDown[d] = Flag(v[at++]);
    }
    if (!(flags & PLAYBACK_FLAG_KEYBOARD)) return;
    s.lastKey = v[at++];
    s.currentKey = v[at++];
    for (int32_t k = 0; k < IO_KEY_COUNT; ++k) {
        s.keyHeld[k] = Flag(v[at++]);
        s.keyReleased[k] = Flag(v[at++]);
        s.keyPressed[k] = Flag(v[at++]);
    }
    s.anyKeyPressed = Flag(v[at++]);
    s.anyKeyReleased = Flag(v[at++]);
    s.anyKeyHeld = Flag(v[at++]);
}

// The bundle is tried first, so a bundled recording hides one of the same name in the save area.
// The caller frees the bytes.
uint8_t* ReadRecording(const char* name, int32_t* size) {
    if (uint8_t* bytes = LoadSave_ReadBundleFile(name, size)) return bytes;
    return LoadSave_ReadSaveFile(name, size);
}

// The decompressed bytes of a recording file in a new fixed buffer; -1 when they cannot be had.
int32_t InflateToBuffer(const uint8_t* bytes, int32_t size) {
    const int32_t packed = Buffer_Create(size, BUFFER_FIXED, 1);
    IBuffer* in = Buffer_Get(packed);
    if (!in) return -1;
    in->WriteBytes(bytes, 1, size);
    int32_t length = 0;
    uint8_t* inflated = in->Decompress(&length);
    Buffer_Delete(packed);
    if (!inflated || length <= 0) {
        MemoryManager::Free(inflated);
        return -1;
    }
    const int32_t index = Buffer_Create(length, BUFFER_FIXED, 1);
    if (IBuffer* out = Buffer_Get(index)) {
        out->WriteBytes(inflated, 1, length);
        out->Seek(0, 0);
    }
    MemoryManager::Free(inflated);
    return index;
}

} // namespace

bool InputPlayback_Load(const char* name) {
    int32_t size = 0;
    uint8_t* bytes = ReadRecording(name, &size);
    if (!bytes) {
        RunnerConsole->Output("Unable to load file unable to playback input %s\n", name);
        return false;
    }
    const int32_t index = InflateToBuffer(bytes, size);
    MemoryManager::Free(bytes);
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) {
        RunnerConsole->Output("Unable to load file unable to playback input %s\n", name);
        return false;
    }
    BufferRecordReader in(buffer);
    const int32_t version = in.S32();
    if (version != INPUT_PLAYBACK_VERSION) {
        RunnerConsole->Output("Version mismatch in input playback %d to %d \n", version,
                              INPUT_PLAYBACK_VERSION);
        Buffer_Delete(index);
        return false;
    }
    // Everything up to the Whole check is read into locals, so a refused file leaves the loaded
    // recording and the generator as they were.
    RandomState random;
    random.seed = in.U32();
    random.index = in.U32();
    for (uint32_t& word : random.state)
        word = in.U32();
    in.S32();
    const int32_t frameCount = in.S32();
    const int32_t flags = in.S32();
    const std::string stored = in.String();
    // A header cut short, or a generator index outside its state, is refused whole.
    if (!in.Whole() || random.index > 15) {
        RunnerConsole->Output("Unable to load file unable to playback input %s\n", name);
        Buffer_Delete(index);
        return false;
    }
    InputPlayback& p = g_InputPlayback;
    if (p.playBuffer >= 0) Buffer_Delete(p.playBuffer);
    // The reader has stopped right after the header, and PlayFrame goes on from that position.
    p.playBuffer = index;
    p.size = buffer->size;
    // The generator is set at load time, not when playback starts, so random draws made between
    // the two shift the sequence the frames are played against.
    Random_RestoreState(&random);
    p.frameCount = frameCount;
    p.flags = flags;
    MemoryManager::Free(p.name);
    // std::string::copy writes no terminator, so the extra byte must come from Alloc already zero.
    p.name = static_cast<char*>(MemoryManager::Alloc(stored.size() + 1, __FILE__, __LINE__, true));
    stored.copy(p.name, stored.size());
    p.framesDone = 0;
    RunnerConsole->Output("Found input playback of %d frames \n", frameCount);
    return true;
}

// Sets the flag and no more: it neither checks for a loaded buffer, which PlayFrame does, nor
// rewinds it.
void InputPlayback_StartPlayback() {
    InputPlayback& p = g_InputPlayback;
    if (p.playing)
        RunnerConsole->Output("Input already playing back\n");
    else if (p.recording)
        RunnerConsole->Output("Input already recording, can't playback\n");
    else
        p.playing = true;
}

void InputPlayback_StartRecording(int32_t flags) {
    InputPlayback& p = g_InputPlayback;
    if (p.playing) {
        RunnerConsole->Output("Input already playing back, can't record\n");
        return;
    }
    if (p.recording) {
        RunnerConsole->Output("Input already recording, can't record\n");
        return;
    }
    // A recording whose save failed still holds its buffer, and starting again would lose track of
    // it. A successful Save or InputPlayback_Free sets this back to -1.
    if (p.recordBuffer != -1) {
        RunnerConsole->Output("Record buffer already set, can't record\n");
        return;
    }
    p.recordBuffer = Buffer_Create(1024, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(p.recordBuffer);
    p.recording = true;
    p.flags = flags;
    p.frameCount = 0;
    RandomState random;
    Random_SaveState(&random);
    BufferRecordWriter out(buffer);
    out.S32(INPUT_PLAYBACK_VERSION);
    out.U32(random.seed);
    out.U32(random.index);
    for (uint32_t word : random.state)
        out.U32(word);
    out.S32(p.reserved);
    // The frame count is not known yet; this remembers where the 0 below stands so that Save can
    // fill it in.
    p.frameCountPosition = buffer->position;
    out.S32(0);
    out.S32(flags);
    buffer->WriteString(p.name);
    p.framesDone = 0;
}

void InputPlayback_RecordFrame() {
    InputPlayback& p = g_InputPlayback;
    if (!p.recording) {
        RunnerConsole->Output("Not recording, can't record frame\n");
        return;
    }
    IBuffer* buffer = Buffer_Get(p.recordBuffer);
    if (!buffer) {
        RunnerConsole->Output("Unable to find RecordBuffer, can't record frame\n");
        return;
    }
    ++p.frameCount;
    ++p.framesDone;
    BufferRecordWriter out(buffer);
    AppendFrame(out, p.flags);
}

void InputPlayback_PlayFrame() {
    InputPlayback& p = g_InputPlayback;
    if (p.recording) {
        RunnerConsole->Output("Recording, can't playback frame\n");
        return;
    }
    IBuffer* buffer = Buffer_Get(p.playBuffer);
    if (!buffer) {
        RunnerConsole->Output("Unable to find PlayBuffer, can't playback frame\n");
        return;
    }
    // The end is found from the buffer size, not from frameCount. Flags 1 give 21 values or 84
    // bytes: with size 1000 a frame at position 916 still plays, since 916 + 84 = 1000, and one at
    // 920 does not.
    const int32_t values = FrameValues(p.flags);
    // A frame cut short by the buffer's end ends the playback too.
    if (buffer->position >= p.size - 16 || buffer->position + 4 * values > p.size) {
        RunnerConsole->Output("Ending playback as we have reached the end of the buffer %d\n",
                              p.size);
        // The position stays where it is, so another StartPlayback stops again at the next frame
        // unless a recording is loaded anew.
        p.playing = false;
        Async_PostEvent(DsMap_Create(1, "type", 0.0, "ReplayPlaybackStopped"), kSystemEvent);
        return;
    }
    ++p.framesDone;
    BufferRecordReader in(buffer);
    std::vector<int32_t> frame(static_cast<size_t>(values));
    for (int32_t& v : frame)
        v = in.S32();
    ApplyFrame(frame, p.flags);
}

void InputPlayback_Save(const char* name) {
    InputPlayback& p = g_InputPlayback;
    // Cleared first, so recording has stopped even when a later step fails.
    p.recording = false;
    IBuffer* buffer = Buffer_Get(p.recordBuffer);
    if (!buffer) {
        RunnerConsole->Output("Unable to find RecordBuffer, can't save recording\n");
        return;
    }
    // Back to the end of what was written (a grow buffer's capacity runs further).
    const int32_t end = buffer->position;
    // Overwrites the 0 that StartRecording left as the frame count, four bytes for four, so
    // nothing behind it moves.
    buffer->Seek(0, p.frameCountPosition);
    BufferRecordWriter(buffer).S32(p.frameCount);
    buffer->Seek(0, end);
    int32_t length = 0;
    uint8_t* packed = buffer->Compress(0, buffer->position, &length);
    if (!packed || length <= 0) {
        RunnerConsole->Output("Unable to Compress buffer\n");
    } else if (!LoadSave_WriteSaveFile(name, packed, length)) {
        // The recording stays, so that it can be saved under another name.
        RunnerConsole->Output("Unable to save recording to %s\n", name);
    } else {
        Buffer_Delete(p.recordBuffer);
        p.recordBuffer = -1;
    }
    MemoryManager::Free(packed);
}

void InputPlayback_Free() {
    InputPlayback& p = g_InputPlayback;
    if (p.playBuffer >= 0) Buffer_Delete(p.playBuffer);
    if (p.recordBuffer >= 0) Buffer_Delete(p.recordBuffer);
    MemoryManager::Free(p.name);
    p = InputPlayback();
}
