// Clipboard text through SDL.
#include "platform/window/window_internal.h"

#include <SDL.h>

// Passes UTF-8 clipboard text to and from SDL, answering false or an empty string while SDL video
// is not initialised.
bool OsClipboard_SetText(const char* utf8) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    if (SDL_SetClipboardText(utf8 ? utf8 : "") == 0) return true;
    OsWindow_SetLastError(SDL_GetError());
    return false;
}

std::string OsClipboard_GetText() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return {};
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    // SDL hands this buffer over to the caller, so it is freed once copied.
    SDL_free(text);
    return out;
}

bool OsClipboard_HasText() {
    return SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText() == SDL_TRUE;
}
