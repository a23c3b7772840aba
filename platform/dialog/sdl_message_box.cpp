// Message boxes through SDL.
#include "platform/dialog/dialog.h"

#include <SDL.h>

// Treats a null caption or text as empty and turns SDL's 0 into IDOK, any other result into
// IDCANCEL.
int32_t OsDialog_MessageBox(const char* captionUtf8, const char* textUtf8) {
    const int shown =
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, captionUtf8 ? captionUtf8 : "",
                                 textUtf8 ? textUtf8 : "", nullptr);
    return shown == 0 ? IDOK : IDCANCEL;
}
