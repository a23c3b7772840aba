// The error box through SDL: Abort, and Ignore when allowed.
#include "platform/dialog/dialog.h"

#include <SDL.h>

int32_t OsDialog_ErrorBox(const char* captionUtf8, const char* textUtf8, bool ignoreAllowed) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDABORT, "Abort"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDIGNORE, "Ignore"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_ERROR;
    box.title = captionUtf8 ? captionUtf8 : "";
    box.message = textUtf8 ? textUtf8 : "";
    box.numbuttons = ignoreAllowed ? 2 : 1;
    box.buttons = buttons;
    int pressed = 0;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) return IDCANCEL;
    return pressed == IDIGNORE ? IDIGNORE : IDABORT;
}
