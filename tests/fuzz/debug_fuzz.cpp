// Fuzz target of the debugger link: a tool of this target's own connects to the link on
// loopback, passes the handshake and sends the input as request frames, which the link reads
// at the frame's service (ProcessDebugPacket and every request after it: state, instances,
// objects, arrays, containers, buffers, watches, stores, breakpoints, stepping, pause). The
// game is a bytecode game built with the writer, with a list, a map and a buffer made. Input:
// byte 0 bit 0 sends the rest as it is; otherwise the rest is records of a 16-bit length and a
// request body (the command and its fields), each sent behind the frame header with its total
// filled in. In a request, the 64-bit word 0x0C0DE0000000nnnn stands for the address nnnn bytes
// into the game's code and 0x0B1EC70000000000 for the global object, so that breakpoints and
// object reads can hit. After each input the tool leaves, which clears its breakpoints; a link
// that the tool asked to quit is opened again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "runner/code/compiled/code_unit.h"
#include "runner/code/compiled/script_table.h"
#include "runner/code/errors/stack_trace.h"
#include "runner/code/interpreter/vm_buffer.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/code_link.h"
#include "runner/core/variables/global_object.h"
#include "runner/debug/debugger_link.h"
#include "runner/debug/link/debug_link.h"
#include "runner/net/packet_framing.h"
#include "runner/run/builtin_variables/builtin_rows.h"
#include "runner/run/loader/wad_passes.h"
#include "runner/run/scripts/code_link_fill.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/interpreter_game.h"
#include "tests/fuzz/loopback_peer.h"

namespace {

constexpr uint64_t kCodeMarker = 0x0C0DE00000000000ull;
constexpr uint64_t kObjectMarker = 0x0B1EC70000000000ull;
// Frames of the link's service after each write.
constexpr int32_t kFramesPerWrite = 2;
// Frames a closed tool's connection may take to leave.
constexpr int32_t kFramesToLeave = 50;
// The most request records an input sends.
constexpr int32_t kMaxRequests = 64;

constexpr char kBody[] = R"(
  pushi.e 7
  conv.i.v
  pop.v.v global.#0
  pushi.e 1
  conv.i.v
  push.v argscope.#0
  add.v.v
  ret.v
)";
constexpr char kNested[] = R"(
  push.v argscope.#0
  pushi.e 2
  conv.i.v
  mul.v.v
  ret.v
)";

int32_t g_port = 0;
uint64_t g_code = 0;

int32_t FillWithoutCode(CodeLinkRecord* record) {
    *record = CodeLinkRecord{};
    record->callTraceHead = &g_StackTraceHead;
    return 0;
}

void Call(const char* name, std::initializer_list<double> args) {
    FuzzValue a[3];
    size_t n = 0;
    for (double x : args) {
        a[n].v.val = x;
        a[n].v.kind = VALUE_REAL;
        ++n;
    }
    FuzzValue result;
    if (n == 0)
        Fuzz_Call(name, &result, {});
    else
        Fuzz_Call(name, &result, {&a[0], &a[1], &a[2]});
}

void LoadGame() {
    const std::vector<uint8_t> input = InterpreterGame_Input(kBody, kNested);
    std::vector<uint32_t> words((input.size() - 1) / 4);
    std::memcpy(words.data(), input.data() + 1, 4 * words.size());
    const std::vector<uint8_t> file = InterpreterGame_Build(words, input[0]);
    auto* image = static_cast<uint8_t*>(MM_ALLOC(file.size() + 1, false));
    std::memcpy(image, file.data(), file.size());
    image[file.size()] = 0;
    CodeLink_SetFill(FillWithoutCode);
    CodeLink_Allocate();
    Wad_ReadHeaderChunks(image, uint32_t(file.size()));
    if (!Wad_ReadChunks(image, uint32_t(file.size())) || !Script_Prepare()) std::abort();
    // The units the interpreter runs; the link finds the code through them.
    static CCode main(0, 1), nested(1, 1);
    if (!main.buffer || !main.buffer->code) std::abort();
    g_code = reinterpret_cast<uint64_t>(main.buffer->code);
}

int32_t FreePort() {
    const int fd = socket(AF_INET6, SOCK_STREAM, 0);
    int off = 0;
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    close(fd);
    return ntohs(a.sin6_port);
}

bool Setup() {
    Fuzz_Start(false);
    Fuzz_StopOnAllocationFailures();
    g_RunnerSettings.headless = true;
    InitLFCFunctions();
    Variable_BuiltIn_Init();
    LoadGame();
    Call("ds_list_create", {});
    Call("ds_map_create", {});
    Call("buffer_create", {64, 1, 1});
    g_port = FreePort();
    Fuzz_AtExit(Debug_StopServer);
    return true;
}

void Frames(int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        Debug_Update();
}

void Drain(int fd) {
    char bytes[65536];
    while (recv(fd, bytes, sizeof bytes, MSG_DONTWAIT) > 0) {
    }
}

void Send(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += size_t(n);
    }
    Frames(kFramesPerWrite);
    Drain(fd);
}

// The markers of a request body replaced by live addresses.
void Resolve(std::string& body) {
    for (size_t at = 0; at + 8 <= body.size(); ++at) {
        uint64_t word = 0;
        std::memcpy(&word, body.data() + at, 8);
        if ((word & 0xFFFFFFFFFFFF0000ull) == kCodeMarker)
            word = g_code + (word & 0xFFFF);
        else if (word == kObjectMarker)
            word = reinterpret_cast<uint64_t>(g_GlobalObject);
        else
            continue;
        std::memcpy(body.data() + at, &word, 8);
        at += 7;
    }
}

std::string Frame(std::string body) {
    Resolve(body);
    std::string frame(12, '\0');
    WriteU32(reinterpret_cast<uint8_t*>(frame.data()), DEBUG_MAGIC);
    WriteU32(reinterpret_cast<uint8_t*>(frame.data()) + 4, DEBUG_MARKER);
    WriteU32(reinterpret_cast<uint8_t*>(frame.data()) + 8, uint32_t(12 + body.size()));
    return frame + body;
}

void Run(const uint8_t* data, size_t size) {
    // The tool's quit request stops the link once the tool has left; each input finds it open.
    if (!g_DebugLink.server && !Debug_StartServer({g_port, false})) std::abort();
    const int fd = LoopbackPeer_Connect(g_port);
    Frames(1);
    uint8_t answer[HANDSHAKE_ANSWER_SIZE];
    HandshakeAnswer_Write(answer);
    Send(fd, std::string(reinterpret_cast<const char*>(answer), sizeof answer));
    if (!g_DebugLink.tool) std::abort();
    const auto* text = reinterpret_cast<const char*>(data);
    if (data[0] & 1) {
        Send(fd, std::string(text + 1, size - 1));
    } else {
        size_t at = 1;
        for (int32_t n = 0; n < kMaxRequests && at + 2 <= size; ++n) {
            const size_t length = std::min<size_t>(data[at] | data[at + 1] << 8, size - at - 2);
            Send(fd, Frame(std::string(text + at + 2, length)));
            at += 2 + length;
        }
    }
    LoopbackPeer_Close(fd);
    // A reply the tool left unread may hold the connection for a few frames; a tool that never
    // leaves is a finding.
    for (int32_t frame = 0; frame < kFramesToLeave && g_DebugLink.tool; ++frame)
        Frames(1);
    if (g_DebugLink.tool) std::abort();
    g_DebugLink.quitRequested = false;
    Debug_RestartInProgress = false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    if (size < 1) return 0;
    Run(data, size);
    Fuzz_Collect();
    return 0;
}
