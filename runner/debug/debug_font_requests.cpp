// The queue of fonts for the overlay's interface font.
#include "runner/debug/debug_font_requests.h"

#include <utility>

namespace {

std::vector<FontRequest> g_requests;

} // namespace

void DebugFont_QueueRequest(FontRequest request) {
    g_requests.push_back(std::move(request));
}

std::vector<FontRequest> DebugFont_TakeRequests() {
    std::vector<FontRequest> taken(std::make_move_iterator(g_requests.rbegin()),
                                   std::make_move_iterator(g_requests.rend()));
    g_requests.clear();
    return taken;
}
