// The dialog layer's modeless dialogs: a small window of its own that stays up while the game
// runs on. Its events arrive through the window layer's pump; its owner polls for the answer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class OsDialogKind : uint8_t {
    Prompt,   // one line of text: Enter accepts, Escape cancels
    Question, // Enter answers yes (accepted), Escape no
    Message,  // any answer accepts
    Login,    // a user name and a hidden password, Tab between them
};

enum class OsDialogState : uint8_t { Open, Accepted, Cancelled };

constexpr int32_t OS_DIALOG_FIELDS = 2;

struct OsDialogRequest {
    OsDialogKind kind = OsDialogKind::Message;
    std::string caption;
    std::string text;
    // The fields' starting texts: the line of a prompt; the user name and password of a login.
    std::string fields[OS_DIALOG_FIELDS];
};

// Opens a dialog and answers its handle. Without a window system to show it on, it is answered
// at once as cancelled.
int32_t OsDialog_Open(const OsDialogRequest& request);
// The dialog's state; once answered, fields holds the typed texts.
OsDialogState OsDialog_Poll(int32_t handle, std::string (&fields)[OS_DIALOG_FIELDS]);
// Closes the dialog's window and forgets it.
void OsDialog_Close(int32_t handle);
// Answers an open dialog as its user would: accepted with the fields' texts, or cancelled.
void OsDialog_Answer(int32_t handle, bool accept, const std::vector<std::string>& fields);

// With windowless dialogs on, a dialog opens without a window and stays open until
// OsDialog_Answer (for tests).
void OsDialog_SetWindowless(bool on);
// The open dialogs' handles and requests, oldest first.
std::vector<std::pair<int32_t, OsDialogRequest>> OsDialog_OpenDialogs();
