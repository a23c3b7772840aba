// Input dialogs: the blocking text and question dialogs, and the asynchronous dialog requests
// whose answers arrive as Dialog events.
#pragma once

#include "runner/data/async/async_request.h"

#include <cstdint>
#include <string>

constexpr int32_t ASYNC_EVENT_DIALOG = 63;

enum DialogKind : int32_t {
    DIALOG_TEXT = 0,
    DIALOG_QUESTION = 1,
    DIALOG_MESSAGE = 2,
    DIALOG_LOGIN = 3,
};

// One asynchronous dialog request, in the request list and in the dialog queue.
struct DIALOG_REQ_CONTEXT : HTTP_REQ_CONTEXT {
    DIALOG_REQ_CONTEXT(int32_t kind, const char* caption, const char* prompt,
                       const char* defaultText);
    ~DIALOG_REQ_CONTEXT() override;

    DIALOG_REQ_CONTEXT* nextDialog = nullptr;
    std::string caption;     // the default user name for a login
    std::string prompt;      // the default password for a login
    std::string defaultText; // text input only
    bool hasDefault = false;
    int32_t dialogKind;
    int32_t dialog = 0; // the dialog layer's handle while its dialog is on screen
};

// The dialogs' caption: the game's display name, copied when the built-ins are registered.
void InputQuery_SetCaption(const char* caption);
// Blocking text input: true with the typed text on OK, false on Cancel.
bool InputQuery_Show(const char* prompt, const char* defaultText, std::string& out);
// Blocking yes/no: true for Yes.
bool InputQuery_Question(const char* question);
// Queue a request and answer its id.
int32_t InputQuery_Async(const char* prompt, const char* defaultText);
int32_t InputQuery_QuestionAsync(const char* question);
int32_t InputQuery_MessageAsync(const char* message);
int32_t InputQuery_LoginAsync(const char* user, const char* password);
// Opens the oldest queued request's dialog, if any; headless, it is answered as cancelled.
void InputQuery_ShowNext();
// Once per frame: completes the request whose dialog on screen has been answered.
void InputQuery_Poll();
// Marks the request with that id completed with the answer and text.
void InputQuery_Complete(int32_t id, int32_t value, const std::string& text);
// The same for a login: the text is the user name, "#", the password.
void InputQuery_CompleteLogin(int32_t id, int32_t userLength, std::string& text);
// The decimal number a text begins with; 0 when it begins with none.
double InputQuery_LeadingNumber(const char* text);
// Forgets the queue (the requests stay with the request list).
void InputQuery_Reset();
