// The open and save dialogs. The player types a path into the dialog layer's prompt; the open
// dialog answers only with a file that exists, the save dialog only with a path whose folder
// exists, asking first before it answers with a file that is already there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

using FileDialogPrompt = bool (*)(const char* caption, const char* prompt, std::string& line);
using FileDialogQuestion = int32_t (*)(const char* caption, const char* text);

// Replaces the prompt and the yes/no box the dialogs show; null restores the dialog layer's.
void Dialog_SetBoxes(FileDialogPrompt prompt, FileDialogQuestion question);

// The chosen path; none when the player cancels, and always when running headless. The folder
// and the title may be null.
std::optional<std::string> Dialog_GetOpenFileName(const char* filter, const char* name,
                                                  const char* folder, const char* title);
// As the open dialog; a typed name without an extension gets the filter's first one.
std::optional<std::string> Dialog_GetSaveFileName(const char* filter, const char* name,
                                                  const char* folder, const char* title);
