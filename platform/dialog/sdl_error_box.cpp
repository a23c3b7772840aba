// The error box through SDL: Abort, Ignore when allowed, Copy and Clear.
#include "platform/dialog/dialog.h"

#include <SDL.h>

// Shows a modal SDL error box whose button ids are the answer codes themselves, so the pressed id
// is returned without translation.
int32_t OsDialog_ErrorBox(const char* captionUtf8, const char* textUtf8, bool ignoreAllowed) {
    const SDL_MessageBoxButtonData withIgnore[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDABORT, "Abort"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDIGNORE, "Ignore"},
        {0, IDC_ERROR_COPY, "Copy"},
        {0, IDC_ERROR_CLEAR, "Clear"},
    };
    // Without Ignore, Abort takes the Escape key as well as Return, so both keys still have a
    // button.
    const SDL_MessageBoxButtonData withoutIgnore[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDABORT,
         "Abort"},
        {0, IDC_ERROR_COPY, "Copy"},
        {0, IDC_ERROR_CLEAR, "Clear"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_ERROR;
    box.title = captionUtf8 ? captionUtf8 : "";
    box.message = textUtf8 ? textUtf8 : "";
    // Must match the length of the array chosen below: four buttons with Ignore, three without.
    box.numbuttons = ignoreAllowed ? 4 : 3;
    box.buttons = ignoreAllowed ? withIgnore : withoutIgnore;
    int pressed = 0;
    // A nonzero result means SDL could not show the box, so no button was pressed.
    if (SDL_ShowMessageBox(&box, &pressed) != 0) return IDCANCEL;
    return pressed;
}
