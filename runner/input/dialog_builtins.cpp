// The dialog built-ins: message boxes, questions, text and number prompts, logins and file
// pickers, blocking or asynchronous, show_error and show_info.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_to_string.h"
#include "runner/data/files/file_access_list.h"
#include "runner/debug/debug_output.h"
#include "runner/debug/debugger_link.h"
#include "runner/debug/link/debug_thread.h"
#include "runner/input/file_dialogs.h"
#include "runner/input/input_query.h"
#include "runner/input/interaction_rows.h"
#include "runner/input/io_state.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/window/show_message.h"

#include <cstring>
#include <string>

namespace {

// While a debugger is connected, a blocking dialog leaves its link to a thread of its own, so
// that the tool is answered until the dialog closes.
class CDebuggerServedDialog {
  public:
    // The connection state is read once and kept, so the destructor stops the thread exactly when
    // this constructor started it, even if the debugger connects or drops while the dialog is
    // open.
    explicit CDebuggerServedDialog(bool notice) : m_served(Debug_IsConnected()) {
        if (!m_served) return;
        // The notice is queued before the thread starts, so it is already waiting when the link
        // changes hands. It goes out only when the caller asks for it and the header's debug flag
        // is clear.
        if (notice && !g_GameHeader.debug) Debug_QueueMessage(1, "Show modal dialog");
        Debug_StartThread();
    }
    // Runs at the closing brace of the inner block in each built-in that uses it, so the link's
    // thread has ended before IO_Clear runs and the result is written.
    ~CDebuggerServedDialog() {
        if (m_served) Debug_StopThread();
    }
    // A copy would carry the same flag and stop the thread a second time, so copying is ruled out.
    CDebuggerServedDialog(const CDebuggerServedDialog&) = delete;
    CDebuggerServedDialog& operator=(const CDebuggerServedDialog&) = delete;

  private:
    bool m_served;
};

// The inner braces set how long the guard lives: they cover the dialog and nothing after it. No
// result is written.
void show_message(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    {
        CDebuggerServedDialog served(true);
        // The temporary text lives until the end of the full expression, so the pointer stays
        // valid for as long as the message box is up.
        ShowMessage(RValue_ToText(&args[0]).c_str());
    }
    // Comes after the dialog has closed, so that input state gathered before or during it does not
    // carry on into the game. Calling it earlier would miss what happens while the box is open.
    IO_Clear();
}

void show_question(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Declared outside the block because the answer has to outlive the guard.
    bool yes;
    {
        CDebuggerServedDialog served(true);
        yes = InputQuery_Question(RValue_ToText(&args[0]).c_str());
    }
    IO_Clear();
    Result_SetReal(result, yes ? 1 : 0);
}

void get_string(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Copied into a string of its own, so the prompt does not depend on the argument's storage
    // while the second argument is converted. The prompt goes through Arg_GetString, while the
    // default goes through RValue_ToText.
    const std::string prompt = Arg_GetString(args, 0);
    std::string answer;
    {
        CDebuggerServedDialog served(false);
        // The return value is not looked at: the script gets whatever text is in the answer, which
        // starts out empty. Compare get_integer, which does test it.
        InputQuery_Show(prompt.c_str(), RValue_ToText(&args[1]).c_str(), answer);
    }
    IO_Clear();
    RValue_SetString(result, answer.c_str());
}

void get_integer(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const std::string prompt = Arg_GetString(args, 0);
    std::string answer;
    bool answered;
    {
        CDebuggerServedDialog served(false);
        answered = InputQuery_Show(prompt.c_str(), RValue_ToText(&args[1]).c_str(), answer);
    }
    IO_Clear();
    // The number is taken from the typed text by InputQuery_LeadingNumber. Without an answer
    // nothing is written, and the result keeps the value it came in with.
    if (answered) Result_SetReal(result, InputQuery_LeadingNumber(answer.c_str()));
}

void show_message_async(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The call does not wait for the player, so there is no guard and no IO_Clear here. The number
    // it returns goes straight to the script.
    Result_SetReal(result, InputQuery_MessageAsync(RValue_ToText(&args[0]).c_str()));
}

void show_question_async(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetReal(result, InputQuery_QuestionAsync(RValue_ToText(&args[0]).c_str()));
}

// Serves get_integer_async as well: the table points both names here, so the two start the same
// request with the same arguments.
void get_string_async(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const std::string prompt = Arg_GetString(args, 0);
    Result_SetReal(result, InputQuery_Async(prompt.c_str(), RValue_ToText(&args[1]).c_str()));
}

void get_login_async(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const std::string user = Arg_GetString(args, 0);
    // Not const, unlike the user name, because the buffer is overwritten below.
    std::string password = Arg_GetString(args, 1);
    Result_SetReal(result, InputQuery_LoginAsync(user.c_str(), password.c_str()));
    // An ordinary memset on a string about to be destroyed may be dropped by the optimiser;
    // explicit_bzero is guaranteed to be carried out. It has to follow the call that reads the
    // password.
    explicit_bzero(password.data(), password.size());
}

// A file picker: the chosen path may then be opened, or written, by the file built-ins.
void PickFile(RValue* result, RValue* args, bool extended, bool save) {
    const std::string filter = Arg_GetString(args, 0);
    const std::string name = Arg_GetString(args, 1);
    std::string folder, title;
    // The short built-ins are registered with two arguments, so arguments 2 and 3 may be read only
    // for the extended ones. Otherwise folder and title stay empty, which the dialogs take as no
    // folder and their default title.
    if (extended) {
        folder = Arg_GetString(args, 2);
        title = Arg_GetString(args, 3);
    }
    const auto chosen =
        save ? Dialog_GetSaveFileName(filter.c_str(), name.c_str(), folder.c_str(), title.c_str())
             : Dialog_GetOpenFileName(filter.c_str(), name.c_str(), folder.c_str(), title.c_str());
    // Only a path the player chose is listed: a save goes to the write list, an open to the read
    // list. Cancelling leaves both lists unchanged.
    if (chosen)
        FileAccessList_Add(save ? &WriteAccessList : &ReadAccessList, chosen->c_str(), false);
    // A cancelled dialog gives the script an empty string, which cannot be mistaken for a choice
    // because the dialogs treat an empty line as cancelling.
    RValue_SetString(result, chosen ? chosen->c_str() : "");
    IO_Clear();
}

void get_open_filename(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    PickFile(result, args, false, false);
}

void get_open_filename_ext(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    PickFile(result, args, true, false);
}

void get_save_filename(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    PickFile(result, args, false, true);
}

void get_save_filename_ext(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    PickFile(result, args, true, true);
}

void show_error(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The second argument is read but its value is dropped, so it has no effect on how the error
    // is reported.
    Arg_GetBool(args, 1);
    // Told before the report, which may not come back.
    if (!g_GameHeader.debug) Debug_QueueMessage(1, "Show error");
    Error_ReportText(Arg_GetString(args, 0));
}

void show_info(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    RunnerConsole->Output("show_info(str) not supported\n");
    IO_Clear();
}

// The number given to Builtin_Fixed and the one in the last column must agree, and must cover the
// highest argument index the handler reads: get_open_filename_ext reads up to index 3, so it has
// 4.
const BuiltinFunction kRows[] = {
    {"show_message", Builtin_Fixed<1, show_message>, 1},
    {"show_question", Builtin_Fixed<1, show_question>, 1},
    {"get_string", Builtin_Fixed<2, get_string>, 2},
    {"get_integer", Builtin_Fixed<2, get_integer>, 2},
    {"show_message_async", Builtin_Fixed<1, show_message_async>, 1},
    {"show_question_async", Builtin_Fixed<1, show_question_async>, 1},
    {"get_string_async", Builtin_Fixed<2, get_string_async>, 2},
    {"get_integer_async", Builtin_Fixed<2, get_string_async>, 2},
    {"get_login_async", Builtin_Fixed<2, get_login_async>, 2},
    {"get_open_filename", Builtin_Fixed<2, get_open_filename>, 2},
    {"get_open_filename_ext", Builtin_Fixed<4, get_open_filename_ext>, 4},
    {"get_save_filename", Builtin_Fixed<2, get_save_filename>, 2},
    {"get_save_filename_ext", Builtin_Fixed<4, get_save_filename_ext>, 4},
    {"show_error", Builtin_Fixed<2, show_error>, 2},
    {"show_info", show_info, 0},
};

} // namespace

// The handlers have internal linkage, so scripts can reach them only through the rows added here.
void DialogBuiltins_AddRows() {
    Function_AddRows(kRows);
}
