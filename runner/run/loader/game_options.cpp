// OPTN: the new form (negative marker, version 2, option bits) and the old one (a word per
// option), then the option constants. Everything is checked before anything is applied.
#include "runner/run/loader/game_options.h"

#include "runner/code/settings/runner_settings.h"
#include "runner/core/system/console.h"
#include "runner/core/threads/timing.h"
#include "runner/core/values/script_array.h"
#include "runner/draw/state/draw_colour.h"
#include "runner/gfx/window/window_display.h"

#include <cstdlib>
#include <cstring>

// Reads the options chunk into settings that the runner uses. Option_Load picks one of two
// layouts, fills a local ChunkOptions through the bounds-checking ChunkReader, and calls Apply
// only once every constant has been read. A malformed or ignored chunk therefore changes no
// setting. Apply then writes to g_GameOptions and to settings of the window, drawing, timing and
// arrays.
GameOptionsState g_GameOptions;

namespace {

// New-form option bits.
constexpr uint32_t kBitFullScreen = 1u << 0;
constexpr uint32_t kBitShowCursor = 1u << 4;
constexpr uint32_t kBitAltEnter = 1u << 9;
constexpr uint32_t kBitFreeze = 1u << 15;
constexpr uint32_t kBitErrorsAbort = 1u << 21;
constexpr uint32_t kBitCollisionCompatibility = 1u << 27;
constexpr uint32_t kBitSandboxOff = 1u << 28;
constexpr uint32_t kBitCopyOnWrite = 1u << 29;

constexpr uint32_t kNewFormVersion = 2;
constexpr uint32_t kNewFormConstantCount = 60;
constexpr uint32_t kOldFormConstantCount = 140;

// Both pointers refer to text inside the image, so a Constant must not outlive it; ApplyConstants
// copies what it keeps into strings.
struct Constant {
    const char* name;
    const char* value;
};

// What the chunk says, read whole before any of it takes effect.
struct ChunkOptions {
    bool newForm = false;
    uint32_t bits = 0;
    bool fullScreen = false;
    bool showCursor = false;
    uint32_t windowColour = 0;
    bool altEnter = false;
    bool freeze = false;
    bool errorsAbort = false;
    std::vector<Constant> constants;
};

// Need checks the fixed part of the chunk and String checks offsets into the whole file. U32
// checks nothing, so a caller must have proved that the four bytes exist.
class ChunkReader {
  public:
    ChunkReader(const uint8_t* data, uint32_t size, const uint8_t* image, uint32_t imageSize)
        : m_data(data), m_size(size), m_image(image), m_imageSize(imageSize) {}

    // False, with the error reported, when the chunk is shorter than the bytes needed.
    bool Need(uint64_t bytes) {
        if (bytes <= m_size) return true;
        RunnerConsole->Output("Error on load\nOPTN chunk of %u bytes is too short (%llu needed)\n",
                              m_size, static_cast<unsigned long long>(bytes));
        return false;
    }
    uint32_t U32(uint32_t at) const {
        uint32_t value;
        std::memcpy(&value, m_data + at, sizeof value);
        return value;
    }
    // The text at a file offset ("" for 0); null, with the error reported, when the offset or
    // the text's end lies outside the file.
    const char* String(uint32_t offset) const {
        if (offset == 0) return "";
        // The offset test comes first because the subtraction after it would wrap for an offset
        // past the end. memchr then proves that a terminating zero lies inside the file.
        if (m_image && offset < m_imageSize &&
            std::memchr(m_image + offset, 0, m_imageSize - offset))
            return reinterpret_cast<const char*>(m_image + offset);
        RunnerConsole->Output("Error on load\nOPTN string offset %u is outside the file\n", offset);
        return nullptr;
    }

  private:
    const uint8_t* m_data;
    uint32_t m_size;
    const uint8_t* m_image;
    uint32_t m_imageSize;
};

// Requires size to be at least countAt + 4, which Option_Load checks with Need; otherwise size -
// first would wrap.
bool ReadConstants(const ChunkReader& reader, uint32_t size, uint32_t countAt,
                   std::vector<Constant>& out) {
    const uint32_t count = reader.U32(countAt);
    const uint32_t first = countAt + 4;
    // Dividing the space left avoids overflow in count * 8. In a new-form chunk of 96 bytes the
    // pairs start at 64, so (96 - 64) / 8 allows 4 constants.
    if (count > (size - first) / 8) {
        RunnerConsole->Output(
            "Error on load\nOPTN chunk of %u bytes is too short for %u option constants\n", size,
            count);
        return false;
    }
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = reader.String(reader.U32(first + 8 * i));
        // A bad name leaves value null too, so the single test below covers both strings and only
        // one error is printed.
        const char* value = name ? reader.String(reader.U32(first + 8 * i + 4)) : nullptr;
        if (!value) return false;
        out.push_back({name, value});
    }
    return true;
}

// Works in two passes: the first applies the sleep margin and the draw colour and counts the rest,
// the second stores versions and ordinary constants.
void ApplyConstants(const std::vector<Constant>& constants) {
    size_t kept = constants.size();
    for (const Constant& c : constants) {
        if (std::strcmp(c.name, "@@SleepMargin") == 0) {
            g_SleepMargin = std::atoi(c.value);
            --kept;
        } else if (std::strcmp(c.name, "@@DrawColour") == 0) {
            // Base 0 accepts decimal and 0x forms. The 64-bit parse holds a colour such as
            // 0xFFFFFFFF, which the cast then keeps as 32 bits.
            const auto colour = static_cast<uint32_t>(std::strtoll(c.value, nullptr, 0));
            GR_Draw_SetColour(colour);
            Draw_SetDefaultColour(colour);
            --kept;
        }
    }
    GameOptionsState& o = g_GameOptions;
    // The version constants are counted in kept but stored elsewhere. With 5 constants, one a
    // sleep margin and one a major version, there are 4 slots, 3 get filled and the last stays
    // empty.
    o.constantNames.assign(kept, std::string());
    o.constantValues.assign(kept, std::string());
    size_t next = 0;
    for (const Constant& c : constants) {
        if (std::strcmp(c.name, "@@SleepMargin") == 0 || std::strcmp(c.name, "@@DrawColour") == 0)
            continue;
        if (std::strcmp(c.name, "@@VersionMajor") == 0) {
            o.versionMajor = std::atoi(c.value);
        } else if (std::strcmp(c.name, "@@VersionMinor") == 0) {
            o.versionMinor = std::atoi(c.value);
        } else if (std::strcmp(c.name, "@@VersionBuild") == 0) {
            o.versionBuild = std::atoi(c.value);
        } else if (std::strcmp(c.name, "@@VersionRevision") == 0) {
            o.versionRevision = std::atoi(c.value);
        } else {
            o.constantNames[next] = c.name;
            o.constantValues[next] = c.value;
            // Moves on only for a stored constant, so names and values share an index and have no
            // gaps between them.
            ++next;
        }
    }
}

void Apply(const ChunkOptions& chunk) {
    const RunnerSettings& s = g_RunnerSettings;
    GameOptionsState& o = g_GameOptions;
    // The command-line style setting inAWindow wins over the file.
    o.fullScreen = chunk.fullScreen && !s.inAWindow;
    o.showCursor = chunk.showCursor;
    o.windowColour = chunk.windowColour;
    o.altEnterTogglesFullscreen = chunk.altEnter;
    o.freezeInBackground = chunk.freeze;
    o.errorsAbort = chunk.errorsAbort;
    // The old form has no such bits, so these three settings keep their earlier values.
    if (chunk.newForm) {
        o.collisionCompatibility = (chunk.bits & kBitCollisionCompatibility) != 0;
        o.fileSandboxOff = (chunk.bits & kBitSandboxOff) != 0 && !s.wallpaper;
        g_ArrayCopyOnWrite = (chunk.bits & kBitCopyOnWrite) != 0;
    }
    Window_SetColour(o.windowColour);
    ApplyConstants(chunk.constants);
}

} // namespace

void GameOptions_Reset() {
    GameOptionsState& o = g_GameOptions;
    o.showCursor = true;
    o.windowColour = 0xFFFFFF;
    o.altEnterTogglesFullscreen = true;
    o.freezeInBackground = false;
    o.errorsAbort = false;
    o.versionMajor = o.versionMinor = o.versionBuild = o.versionRevision = 0;
    o.constantNames.clear();
    o.constantValues.clear();
}

// The sign of the first word selects the layout: negative is the new form's marker, while in the
// old form that word is itself the full-screen option.
OptionLoadResult Option_Load(const uint8_t* data, uint32_t size, const uint8_t* image,
                             uint32_t imageSize) {
    ChunkReader reader(data, size, image, imageSize);
    if (!reader.Need(4)) return OptionLoadResult::Malformed;
    ChunkOptions chunk;
    uint32_t countAt;
    if (static_cast<int32_t>(reader.U32(0)) < 0) {
        if (!reader.Need(8)) return OptionLoadResult::Malformed;
        // Tested before the length of the fixed part, so an unknown version is ignored even in a
        // short chunk.
        if (reader.U32(4) != kNewFormVersion) return OptionLoadResult::Ignored;
        countAt = kNewFormConstantCount;
        // Needs 64 bytes, which also covers the words read at 8 and 20.
        if (!reader.Need(countAt + 4)) return OptionLoadResult::Malformed;
        chunk.newForm = true;
        // A word of 0x210 has bits 4 and 9 set, so showCursor and altEnter become true and the
        // other flags read here stay false.
        chunk.bits = reader.U32(8);
        chunk.fullScreen = (chunk.bits & kBitFullScreen) != 0;
        chunk.showCursor = (chunk.bits & kBitShowCursor) != 0;
        chunk.windowColour = reader.U32(20);
        chunk.altEnter = (chunk.bits & kBitAltEnter) != 0;
        chunk.freeze = (chunk.bits & kBitFreeze) != 0;
        chunk.errorsAbort = (chunk.bits & kBitErrorsAbort) != 0;
    } else {
        countAt = kOldFormConstantCount;
        // Needs 144 bytes, so the last option word, at 128, is covered as well.
        if (!reader.Need(countAt + 4)) return OptionLoadResult::Malformed;
        chunk.fullScreen = reader.U32(0) != 0;
        chunk.showCursor = reader.U32(16) != 0;
        chunk.windowColour = reader.U32(32);
        chunk.altEnter = reader.U32(60) != 0;
        chunk.freeze = reader.U32(88) != 0;
        chunk.errorsAbort = reader.U32(128) != 0;
    }
    if (!ReadConstants(reader, size, countAt, chunk.constants)) return OptionLoadResult::Malformed;
    // Past this point nothing can fail, so the options take effect together.
    Apply(chunk);
    return OptionLoadResult::Loaded;
}
