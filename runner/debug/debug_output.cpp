// Console output buffered for the debugger link.
#include "runner/debug/debug_output.h"

#include <atomic>
#include <mutex>

namespace {

constexpr size_t kBufferSize = 32 * 1024;

std::atomic<bool> g_connected{false};
std::mutex g_lock;
std::string g_buffer;

} // namespace

bool Debug_IsConnected() {
    return g_connected.load();
}

void Debug_SetConnected(bool connected) {
    g_connected.store(connected);
}

void Debug_AppendOutput(const char* text) {
    if (!text || !g_connected.load()) return;
    std::lock_guard<std::mutex> guard(g_lock);
    const size_t length = std::char_traits<char>::length(text);
    // Text that would not fit is dropped whole, never cut.
    if (g_buffer.size() + length >= kBufferSize - 1) return;
    g_buffer.append(text, length);
}

std::string Debug_TakeOutput() {
    std::lock_guard<std::mutex> guard(g_lock);
    std::string out;
    out.swap(g_buffer);
    return out;
}
