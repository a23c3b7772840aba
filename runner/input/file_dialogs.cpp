// The file dialogs over the dialog layer's typed-line prompt and yes/no box.
#include "runner/input/file_dialogs.h"

#include "platform/dialog/dialog_prompt.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/data/files/file_dialog.h"

#include <sys/stat.h>

namespace {

// The dialog's path buffer holds 260 bytes with the terminator.
constexpr size_t kPathBytes = 259;

// Gives the default prompt the exact signature of FileDialogPrompt, so that it can stand in
// g_prompt.
bool LayerPrompt(const char* caption, const char* prompt, std::string& line) {
    return OsDialog_Prompt(caption, prompt, line);
}

// Neither pointer is ever null: both start at the dialog layer's functions, and Dialog_SetBoxes
// puts those back when given null. The dialogs therefore call them without a test.
FileDialogPrompt g_prompt = LayerPrompt;
FileDialogQuestion g_question = OsDialog_Question;

// The default name cut to the buffer, never inside a UTF-8 character.
std::string StartingName(const char* name, const char* folder) {
    // Building a std::string from a null pointer is undefined, so null becomes an empty name here.
    std::string path = name ? name : "";
    // The folder goes only in front of a relative name: "saves" and "a.txt" give "saves/a.txt",
    // while "/tmp/a.txt" stays as it is.
    if (folder && *folder && path.find('/') != 0) path = std::string(folder) + "/" + path;
    if (path.size() <= kPathBytes) return path;
    // The byte at end is the first one cut off. If it continues a character, end moves back to
    // that character's first byte, dropping it whole: a three-byte character at bytes 258 to 260
    // leaves 258 bytes, not 259.
    size_t end = kPathBytes;
    while (end > 0 && (static_cast<unsigned char>(path[end]) & 0xC0) == 0x80) --end;
    return path.substr(0, end);
}

// Directories and paths that cannot be examined count as no file. stat follows symbolic links, so
// a link to a regular file passes.
bool IsFile(const std::string& path) {
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FolderExists(const std::string& path) {
    // A bare name has no folder to check and passes. For "/a.txt" the slash is at 0 and the part
    // before it would be empty, so the root is tested instead.
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return true;
    struct stat info{};
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Prompts until the check accepts the line or the player cancels; the check may replace the
// line and gives the note shown when it refuses.
template <class Check>
std::optional<std::string> Ask(const char* filter, const char* name, const char* folder,
                               const char* title, Check check) {
    // Tested before any box is shown, since a headless run has nobody to answer and the loop below
    // would have no end of its own.
    if (g_RunnerSettings.headless) return std::nullopt;
    const std::string caption = title && *title ? title : "";
    const std::string base = filter && *filter ? caption + " (" + filter + ")" : caption;
    // Declared outside the loop, so after a refusal the player goes on editing the line last typed
    // instead of starting again from the default name.
    std::string path = StartingName(name, folder);
    std::string note;
    for (;;) {
        const std::string prompt = note.empty() ? base : base + " - " + note;
        // Accepting an empty line counts as cancelling, so the check never sees an empty path.
        if (!g_prompt(caption.c_str(), prompt.c_str(), path) || path.empty())
            return std::nullopt;
        // The check works on this same string, so a change it makes, such as an added extension,
        // is in both the returned path and the line shown next round.
        if (check(path, note)) return path;
    }
}

} // namespace

void Dialog_SetBoxes(FileDialogPrompt prompt, FileDialogQuestion question) {
    g_prompt = prompt ? prompt : LayerPrompt;
    g_question = question ? question : OsDialog_Question;
}

std::optional<std::string> Dialog_GetOpenFileName(const char* filter, const char* name,
                                                  const char* folder, const char* title) {
    return Ask(filter, name, folder, title && *title ? title : "Open",
               [](const std::string& path, std::string& note) {
                   if (IsFile(path)) return true;
                   note = "File not found: " + path;
                   return false;
               });
}

std::optional<std::string> Dialog_GetSaveFileName(const char* filter, const char* name,
                                                  const char* folder, const char* title) {
    // Kept in a local because the replace question uses it too. The lambda captures it by
    // reference, which holds because Ask runs the check only during this call.
    const std::string caption = title && *title ? title : "Save";
    return Ask(filter, name, folder, caption.c_str(),
               [&](std::string& path, std::string& note) {
                   // The extension is added first, so that the folder and overwrite tests apply to
                   // the name that will be returned, not to the shorter one typed.
                   path = Dialog_AddDefaultExtension(path, filter);
                   if (!FolderExists(path)) {
                       note = "Folder not found: " + path;
                       return false;
                   }
                   if (!IsFile(path)) return true;
                   const std::string question =
                       path + " already exists.\nDo you want to replace it?";
                   if (g_question(caption.c_str(), question.c_str()) == IDYES) return true;
                   // Declining the replacement needs no explanation, and a "Folder not found" left
                   // from an earlier round would otherwise be shown again.
                   note.clear();
                   return false;
               });
}
