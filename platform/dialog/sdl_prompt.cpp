// Questions through SDL message boxes, and the typed-line prompt as an SDL window whose title
// carries the prompt and the line.
#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_line.h"
#include "platform/dialog/dialog_prompt.h"

#include <SDL.h>

#include <cstring>

namespace {

// Asks the user and waits for the answer, either in an SDL message box or in a small window with
// its own event loop. Both first check that a real display driver is present. The prompt edits the
// caller's line directly and redraws the window title after each event it handles. On leaving, it
// restores the text input state and puts a quit request back on the queue.
constexpr int kPromptWidth = 480;
constexpr int kPromptHeight = 64;

// The prompt "Name:" with the line "Bob" shows as "Name: Bob_", the underscore standing for the
// cursor.
void Retitle(SDL_Window* window, const char* prompt, const std::string& line) {
    std::string title = prompt ? prompt : "";
    title += " ";
    title += line;
    title += "_";
    SDL_SetWindowTitle(window, title.c_str());
}

} // namespace

bool OsDialog_CanShow() {
    // Starts SDL's video subsystem if needed, since the driver's name is known only after that.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

int32_t OsDialog_Question(const char* captionUtf8, const char* textUtf8) {
    if (!OsDialog_CanShow()) return IDCANCEL;
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.title = captionUtf8 ? captionUtf8 : "";
    box.message = textUtf8 ? textUtf8 : "";
    box.numbuttons = 2;
    box.buttons = buttons;
    // Starts as No, and the return below also turns anything but Yes into No; IDCANCEL is left for
    // a box that failed to show.
    int pressed = IDNO;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) return IDCANCEL;
    return pressed == IDYES ? IDYES : IDNO;
}

// Blocks the calling thread until answered. The line changes as it is typed, so after a false
// result it may differ from what was passed in.
bool OsDialog_Prompt(const char* captionUtf8, const char* promptUtf8, std::string& line) {
    if (!OsDialog_CanShow()) return false;
    SDL_Window* window = SDL_CreateWindow(captionUtf8 ? captionUtf8 : "", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, kPromptWidth, kPromptHeight,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
    if (!window) return false;
    const Uint32 id = SDL_GetWindowID(window);
    SDL_RaiseWindow(window);
    // Text input is on for the game's own typing too; it is left as it was found.
    const bool typing = SDL_IsTextInputActive();
    SDL_StartTextInput();
    Retitle(window, promptUtf8, line);
    bool answered = false, done = false, quit = false;
    while (!done) {
        SDL_Event event;
        // A failed wait ends the loop with answered still false, the same result as a cancel.
        if (!SDL_WaitEvent(&event)) break;
        // The window id check keeps typing meant for another window out of the line.
        if (event.type == SDL_TEXTINPUT && event.text.windowID == id) {
            line += event.text.text;
        } else if (event.type == SDL_KEYDOWN && event.key.windowID == id) {
            const SDL_Keycode key = event.key.keysym.sym;
            if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
                answered = done = true;
            else if (key == SDLK_ESCAPE)
                done = true;
            else if (key == SDLK_BACKSPACE)
                DialogLine_Backspace(line);
        } else if (event.type == SDL_WINDOWEVENT && event.window.windowID == id &&
                   event.window.event == SDL_WINDOWEVENT_CLOSE) {
            done = true;
        } else if (event.type == SDL_QUIT) {
            // The request has now left the queue, so it is remembered here and pushed again once
            // the loop is over; pushing it inside the loop would not be needed to end the prompt.
            done = quit = true;
        } else {
            // Skips the redraw, as such events change neither the line nor the answer.
            continue;
        }
        Retitle(window, promptUtf8, line);
    }
    if (!typing) SDL_StopTextInput();
    SDL_DestroyWindow(window);
    // The process's quit request stays for the runner's own queue.
    if (quit) {
        SDL_Event event{};
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
    }
    // True only after Enter; Escape, closing the window and a quit request all give false.
    return answered;
}
