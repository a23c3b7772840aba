// Fuzzes byte buffers from loaded files. The first byte is the length of a program, the bytes
// after the program are written to the save area and loaded with buffer_load; the program
// then works on that buffer and the buffers it makes through the buffer built-ins: reads and
// peeks of every type, seeks, writes, pokes, fills, copies, resizes, partial loads, digests,
// compression and Base64. Compressed ranges must inflate back to themselves, and Base64 text
// must decode back to the bytes it came from.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runner/core/system/working_directory.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/files/game_paths.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "tests/fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

// Buffers inflated again stay below this size, so that nested streams cannot swell for ever.
constexpr int32_t kInflateLimit = 1 << 20;
// Counts the loaded buffer too. Once eight handles are held, Keep drops further results, though
// the built-ins still run.
constexpr size_t kMaxBuffers = 8;

// File names are appended by plain concatenation, so this has to end in a separator.
std::string g_savePath;

bool Setup() {
    Fuzz_Start();
    // The process id keeps fuzzers running side by side out of each other's files.
    const fs::path root = fs::temp_directory_path() / ("buffer-fuzz-" + std::to_string(getpid()));
    fs::create_directories(root / "game");
    // The process's own folder goes with it.
    static const fs::path made = root;
    // The static is built before the handler is registered, so at exit the handler runs first and
    // still finds the path alive. Being static, it also needs no capture, which atexit's plain
    // function pointer could not carry.
    std::atexit([] { fs::remove_all(made); });
    // Set before SaveArea_GetPath is asked, so that a save path taken from this variable falls
    // inside the temporary folder.
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    const std::string game = (root / "game" / "data.win").string();
    Runner_SetGameFile(game.c_str());
    Runner_SetGameName("BufferFuzz");
    Runner_SetWorkingDirectory(game.c_str());
    g_savePath = SaveArea_GetPath();
    fs::create_directories(g_savePath);
    InitBufferFunctions();
    InitFileFunctions();
    return true;
}

// The program's bytes, read one at a time; 0 once they run out.
class Program {
  public:
    // Keeps the pointer without copying, so the input has to outlive the program.
    Program(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}
    bool Done() const { return m_at >= m_size; }
    // At the end it returns 0 without moving on, so a step that starts on the last byte still
    // finishes, with zeros for its other operands.
    uint8_t U8() { return m_at < m_size ? m_bytes[m_at++] : 0; }
    // Low byte first: 0x34 then 0x12 gives 0x1234. The low byte gets its own statement because the
    // operands of | have no fixed order of evaluation.
    int32_t U16() {
        const int32_t low = U8();
        return low | U8() << 8;
    }
    // The cast to 16 bits brings in the sign: bytes FF FF give 65535, then -1.
    int32_t S16() { return int16_t(U16()); }

  private:
    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_at = 0;
};

// Copies the used bytes, not the whole allocation. A value that is no buffer and a buffer with
// nothing used both give an empty vector, so a comparison cannot tell them apart.
std::vector<uint8_t> BytesOf(const FuzzValue& handle) {
    const IBuffer* buffer = handle.v.Kind() == VALUE_REF ? Buffer_Get(handle.v.v32) : nullptr;
    if (!buffer) return {};
    return std::vector<uint8_t>(buffer->data, buffer->data + buffer->usedSize);
}

// The table lookup matters as well as the kind: a handle whose buffer was deleted is still a
// reference.
bool IsBuffer(const FuzzValue& handle) {
    return handle.v.Kind() == VALUE_REF && Buffer_Get(handle.v.v32);
}

// Runs one program against a pool of buffer handles. Entries are never taken out of the pool, so a
// step may pick a buffer that an earlier step deleted.
class Session {
  public:
    explicit Session(Program& program) : m_program(program) {}

    void Run() {
        // Without a loaded buffer the pool would be empty and Pick would take a remainder by zero.
        if (!Load()) return;
        while (!m_program.Done())
            Step();
    }

  private:
    FuzzValue& Pick() { return *m_buffers[m_program.U8() % m_buffers.size()]; }

    void Keep(FuzzValue* made) {
        if (IsBuffer(*made) && m_buffers.size() < kMaxBuffers) {
            m_buffers.push_back(std::make_unique<FuzzValue>());
            // The pool takes its own handle value, since the caller's result goes out of scope
            // right after the call.
            m_buffers.back()->v = made->v;
        }
    }

    bool Load() {
        const FuzzValue name("in.bin");
        auto loaded = std::make_unique<FuzzValue>();
        Fuzz_Call("buffer_load", loaded.get(), {&name});
        if (!IsBuffer(*loaded)) return false;
        m_buffers.push_back(std::move(loaded));
        return true;
    }

    // A value for writes, pokes and fills: a number from the program, or a short text.
    FuzzValue* Value() {
        // An odd byte picks a number, an even one a text of 0 to 3 equal letters: bytes 2, 7, 1
        // give length 7 % 4 = 3 and letter 'a' + 1, so "bbb".
        if (m_program.U8() & 1) {
            m_values.push_back(std::make_unique<FuzzValue>(double(m_program.S16())));
        } else {
            const size_t length = m_program.U8() % 4;
            m_values.push_back(
                std::make_unique<FuzzValue>(std::string(length, char('a' + m_program.U8() % 26))));
        }
        // The session owns the value, so the pointer stays good for the whole call.
        return m_values.back().get();
    }

    // Whether the built-in succeeded is not asked: bad arguments are expected here. A buffer it
    // returns joins the pool for later steps.
    void Call(const char* name, std::initializer_list<const FuzzValue*> args) {
        FuzzValue result;
        Fuzz_Call(name, &result, args);
        Keep(&result);
    }

    // A compressed range must inflate to the bytes it was made from.
    void CompressWhole(FuzzValue& buffer) {
        if (!IsBuffer(buffer)) return;
        const FuzzValue start(0.0), all(-1.0);
        FuzzValue packed, unpacked;
        if (!Fuzz_Call("buffer_compress", &packed, {&buffer, &start, &all})) std::abort();
        // No packed buffer is accepted as an outcome, but once there is one, decompressing it has
        // to succeed.
        if (!IsBuffer(packed)) return;
        if (!Fuzz_Call("buffer_decompress", &unpacked, {&packed})) std::abort();
        if (BytesOf(unpacked) != BytesOf(buffer)) std::abort();
    }

    void Base64Whole(FuzzValue& buffer) {
        if (!IsBuffer(buffer)) return;
        const FuzzValue start(0.0), all(-1.0);
        FuzzValue text, back;
        if (!Fuzz_Call("buffer_base64_encode", &text, {&buffer, &start, &all})) std::abort();
        // The call's own result is left unchecked because the comparison judges it: for an empty
        // buffer, no decoded buffer compares equal too.
        Fuzz_Call("buffer_base64_decode", &back, {&text});
        if (BytesOf(back) != BytesOf(buffer)) std::abort();
    }

    // Takes at least seven bytes in a fixed order: buffer, type, a, c, operation. Bytes 00 01 04
    // 00 00 00 01 peek into buffer 0 at offset 4 with type 1. Operands are read even when the
    // operation ignores them, and further ones come after the operation byte.
    void Step() {
        FuzzValue& b = Pick();
        const FuzzValue type(double(m_program.U8() % 15));
        const FuzzValue a(double(m_program.S16())), c(double(m_program.S16()));
        switch (m_program.U8() % 20) {
        case 0:
            Call("buffer_read", {&b, &type});
            break;
        case 1:
            Call("buffer_peek", {&b, &a, &type});
            break;
        case 2: {
            const FuzzValue base(double(m_program.U8() % 4));
            Call("buffer_seek", {&b, &base, &a});
            break;
        }
        case 3:
            Call("buffer_write", {&b, &type, Value()});
            break;
        case 4:
            Call("buffer_poke", {&b, &a, &type, Value()});
            break;
        case 5:
            Call("buffer_fill", {&b, &a, &type, Value(), &c});
            break;
        case 6: {
            const FuzzValue size(double(m_program.U16() % 4096));
            Call("buffer_resize", {&b, &size});
            break;
        }
        case 7:
            // The second pick may be the same buffer, so source and destination can overlap. The
            // type value, 0 to 14, serves as destination offset.
            Call("buffer_copy", {&b, &a, &c, &Pick(), &type});
            break;
        case 8: {
            const FuzzValue stride(double(m_program.S16())), count(double(m_program.U8() % 16));
            Call("buffer_copy_stride", {&b, &a, &c, &stride, &count, &Pick(), &type, &stride});
            break;
        }
        case 9: {
            const FuzzValue name("in.bin");
            Call("buffer_load_partial", {&b, &name, &a, &c, &type});
            break;
        }
        case 10:
            Call("buffer_compress", {&b, &a, &c});
            break;
        case 11: {
            // The lookup gives null for a deleted buffer. The size limit applies to the packed
            // input, so an inflated result that reaches it is not inflated again.
            const IBuffer* buffer = Buffer_Get(b.v.v32);
            if (buffer && buffer->usedSize < kInflateLimit) Call("buffer_decompress", {&b});
            break;
        }
        case 12:
            CompressWhole(b);
            break;
        case 13: {
            FuzzValue text;
            if (Fuzz_Call("buffer_base64_encode", &text, {&b, &a, &c}))
                Call("buffer_base64_decode_ext", {&Pick(), &text, &type});
            break;
        }
        case 14:
            Base64Whole(b);
            break;
        case 15:
            Call("buffer_md5", {&b, &a, &c});
            Call("buffer_sha1", {&b, &a, &c});
            Call("buffer_crc32", {&b, &a, &c});
            break;
        case 16: {
            const FuzzValue size(double(m_program.U16() % 4096)), kind(double(m_program.U8() % 6));
            const FuzzValue alignment(double(m_program.U8() % 9));
            Call("buffer_create", {&size, &kind, &alignment});
            break;
        }
        case 17:
            Call("buffer_set_used_size", {&b, &a});
            Call("buffer_tell", {&b});
            Call("buffer_get_size", {&b});
            break;
        case 18: {
            const FuzzValue name("out.bin");
            Call("buffer_save_ext", {&b, &name, &a, &c});
            Call("buffer_load_ext", {&Pick(), &name, &type});
            break;
        }
        default:
            // Only operation 19 gets here.
            Call("buffer_delete", {&b});
            break;
        }
    }

    Program& m_program;
    // Held by pointer so that a reference from Pick survives when Keep grows the vector during the
    // same step.
    std::vector<std::unique_ptr<FuzzValue>> m_buffers;
    std::vector<std::unique_ptr<FuzzValue>> m_values;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    if (size < 1) return 0;
    // Capped at what is left: with 10 bytes and a first byte of 4, the program has 4 bytes and the
    // file 5; with 200 the program takes all 9 and the file is empty.
    const size_t programSize = std::min<size_t>(data[0], size - 1);
    const uint8_t* file = data + 1 + programSize;
    if (!Fuzz_WriteFile(g_savePath + "in.bin", file, size - 1 - programSize)) std::abort();
    Program program(data + 1, programSize);
    {
        // The inner block destroys the session's handles before the buffer table is emptied and
        // the collector runs.
        Session session(program);
        session.Run();
    }
    Buffer_FreeAll();
    Fuzz_Collect();
    return 0;
}
