// Writes the seed corpus of the debugger link fuzz target: sessions of well-formed requests as
// a tool sends them (game data, status and state reads with every flag, pause and resume,
// instance, object, array, container and buffer reads, stores, watches, breakpoints with and
// without a condition, steps, batches), and one sent as raw frames.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tools/datafile/assembler.h"
#include "tools/datafile/data_file_writer.h"

namespace {

using Bytes = std::string;

constexpr uint64_t kCodeMarker = 0x0C0DE00000000000ull;
constexpr uint64_t kObjectMarker = 0x0B1EC70000000000ull;

template <typename T> Bytes Put(T value) {
    Bytes bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}
Bytes U32(uint32_t v) {
    return Put(v);
}
Bytes U64(uint64_t v) {
    return Put(v);
}

Bytes Text(const std::string& text) {
    return U32(uint32_t(text.size() + 1)) + text + Bytes(1, '\0');
}

// An expression blob: the assembled code, no names to bind.
Bytes Blob(const char* assembly) {
    datafile::DataFileWriter writer;
    datafile::Assemble(writer, std::string(".code watch\n") + assembly);
    Bytes code;
    for (uint32_t word : writer.Code().back().bytecode)
        code += U32(word);
    return U32(0) + U32(uint32_t(code.size())) + code + U32(0) + U32(0) + U32(0) + U32(0);
}

// A named global read, bound to the game's first global.
Bytes GlobalBlob() {
    datafile::DataFileWriter writer;
    datafile::Assemble(writer, ".code watch\n  push.v global.#0\n  ret.v\n");
    Bytes code;
    for (uint32_t word : writer.Code().back().bytecode)
        code += U32(word);
    return U32(0) + U32(uint32_t(code.size())) + code + U32(1) + Text("g0") + U32(1) + U32(0) +
           U32(0) + U32(0) + U32(1) + Text("unknown") + U32(0);
}

// One request record: its 16-bit length, then the body.
Bytes Record(const Bytes& body) {
    return Bytes(1, char(body.size() & 0xFF)) + Bytes(1, char(body.size() >> 8)) + body;
}

Bytes Session(std::initializer_list<Bytes> bodies) {
    Bytes session(1, '\0');
    for (const Bytes& body : bodies)
        session += Record(body);
    return session;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_debug_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const Bytes seven = Blob("  pushi.e 7\n  conv.i.v\n  ret.v\n");
    bool ok = Fuzz_SaveSeed(
        folder, "reads",
        Session({U32(2), U32(1) + U32(5) + U32(0), U32(11) + U32(0x7F),
                 U32(7) + U32(2) + U32(100000) + U32(uint32_t(-1)),
                 U32(8) + U32(2) + U64(kObjectMarker) + U64(0x1234),
                 U32(12) + U32(1) + U64(kObjectMarker) + U32(0),
                 U32(13) + U32(2) + U32(1) + U32(0) + U32(0) + U32(2) + U32(0) + U32(3),
                 U32(16) + U32(2) + U32(0) + U32(0) + U32(7) + U32(1), U32(15), U32(21)}));
    ok = Fuzz_SaveSeed(
             folder, "paused",
             Session({U32(3), U32(11) + U32(0x7F), U32(6) + U32(1), U32(3), U32(4), U32(20)})) &&
         ok;
    ok = Fuzz_SaveSeed(folder, "stores",
                       Session({U32(17) + U32(1) + U32(0) + U32(0) + U32(0) + U32(0) + Put(3.5),
                                U32(17) + U32(2) + U32(0) + U32(0) + U32(0) + U32(1) + Text("key"),
                                U32(13) + U32(1) + U32(1) + U32(0) + U32(0)})) &&
         ok;
    ok = Fuzz_SaveSeed(folder, "watches",
                       Session({U32(10) + U32(2) + U32(1) + seven + U32(2) + GlobalBlob()})) &&
         ok;
    ok = Fuzz_SaveSeed(folder, "breakpoints",
                       Session({U32(9) + U32(3) + U64(kCodeMarker) + U32(1) + U32(0) +
                                    U64(kCodeMarker + 8) + U32(1) + U32(uint32_t(seven.size())) +
                                    seven + U64(kCodeMarker + 2) + U32(1) + U32(0),
                                U32(9) + U32(1) + U64(kCodeMarker) + U32(0) + U32(0)})) &&
         ok;
    ok = Fuzz_SaveSeed(
             folder, "batch",
             Session({U32(19) + U32(3) + U32(1) + U32(9) + U32(0) + U32(15) + U32(11) + U32(1),
                      U32(18) + U32(1) + U32(0) + U32(1)})) &&
         ok;
    const Bytes header = U32(0xBE11C0DE) + U32(44) + U32(16);
    ok = Fuzz_SaveSeed(folder, "raw", Bytes(1, '\1') + header + U32(2) + header + U32(15)) && ok;
    return ok ? 0 : 1;
}
