// The overlay's log text and console commands.
#include "runner/core/values/rvalue_to_string.h"
#include "runner/debug/overlay_console.h"

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/bytecode_table.h"
#include "runner/code/compiled/script_table.h"
#include "runner/code/errors/script_exception.h"
#include "runner/code/objects/held_value.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/system/console.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_access.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/core/variables/variable_names.h"
#include "runner/debug/debug_controls.h"
#include "runner/lib/assets/asset_names.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// Keeps the console's text in one string guarded by a mutex, and runs typed commands. A line is
// split into tokens; the first is resolved to a function, script or built-in variable, and for the
// first two the rest become the arguments of a script_execute call whose result or error text is
// printed. The mutex is not recursive, so code that holds it must not call the log functions
// again.
std::mutex g_textMutex; // "g_ImGuiTextMutex"
std::string g_log;

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Drops whole lines from the front so that at most the limit is kept; a single line longer than
// that is kept whole, without the lines before it.
void Trim() {
    // The caller must hold g_textMutex, because the text is measured, scanned and erased in place.
    if (g_log.size() <= OVERLAY_LOG_LIMIT) return;
    const size_t cut = g_log.size() - OVERLAY_LOG_LIMIT;
    size_t lastLineStart = 0;
    for (size_t i = 0; i < g_log.size(); ++i) {
        if (!IsLineEnd(g_log[i])) continue;
        size_t after = i + 1;
        // Two different line-end characters in a row count as one ending, so "\r\n" is never
        // split, while "\n\n" is two endings.
        if (after < g_log.size() && IsLineEnd(g_log[after]) && g_log[after] != g_log[i]) ++after;
        // With 10250 bytes the cut is 10: a line starting at 5 is passed over, and one starting at
        // 15 ends the search, leaving 10235 bytes.
        if (after > cut) {
            g_log.erase(0, after);
            return;
        }
        lastLineStart = after;
        i = after - 1;
    }
    // No line starts beyond the cut, so the last line alone fills the limit or more; just the
    // lines before it go.
    g_log.erase(0, lastLineStart);
}

void Print(const std::string& text) {
    RunnerConsole->Output("%s\n", text.c_str());
}

bool ParseNumber(const std::string& token, double* out) {
    if (token.empty()) return false;
    char* end = nullptr;
    *out = std::strtod(token.c_str(), &end);
    // The whole token has to be consumed: "12" passes and "12abc" fails, though out has been
    // written in both cases.
    return end == token.c_str() + token.size();
}

// The value a command token stands for.
void TokenValue(const std::string& token, RValue* out) {
    // The order of the tests decides the type: an asset name wins over a number or a boolean, and
    // text that matches nothing becomes a string without needing quotes.
    double number = 0;
    int32_t assetType = 0;
    if (token[0] == '"') {
        RValue_InitString(out, token.size() >= 2 ? token.substr(1, token.size() - 2).c_str() : "");
    } else if (token == "global") {
        RValue_SetObject(out, g_GlobalObject);
    } else if (Asset_FindByName(token.c_str(), &assetType) >= 0) {
        Asset_GetRefByName(token.c_str(), out);
    } else if (token == "true" || token == "false") {
        out->val = token == "true";
        out->kind = VALUE_BOOL;
    } else if (ParseNumber(token, &number)) {
        out->val = number;
        out->kind = VALUE_REAL;
    } else {
        RValue_InitString(out, token.c_str());
    }
}

// Builds the text from the thrown object's "message" and the string entries of its "stacktrace"
// array, one per line. A thrown value that is no object, or lacks these members, leaves just the
// prefix and a line break.
std::string ExceptionText(const VVLFCException& e) {
    std::string text = "ERROR : ";
    VVObjectBase* object = e.value.Kind() == VALUE_OBJECT ? e.value.pObj : nullptr;
    // Zeroed first, so that RValue_Free has a defined value to release even when the look-up is
    // skipped or fails.
    RValue member{};
    if (object && Variable_GetFromObject(object, Variable_GetIdOrAdd("message"), ARRAY_INDEX_NONE,
                                         &member, false, false))
        text += RValue_ToText(&member);
    RValue_Free(&member);
    text += "\n";
    RValue stack{};
    if (object &&
        Variable_GetFromObject(object, Variable_GetIdOrAdd("stacktrace"), ARRAY_INDEX_NONE, &stack,
                               false, false) &&
        stack.Kind() == VALUE_ARRAY && stack.pRefArray) {
        for (int32_t i = 0; i < stack.pRefArray->length; ++i) {
            const RValue* line = stack.pRefArray->Item(i);
            if (line->Kind() == VALUE_STRING) text += RValue_ToText(line) + "\n";
        }
    }
    RValue_Free(&stack);
    return text;
}

// Calls script_execute with the function index and the tokens' values.
std::string Call(int32_t function, const std::vector<std::string>& tokens) {
    int32_t execute = -1;
    if (!Function_Find("script_execute", &execute)) return "ERROR : unhandled exception";
    const size_t count = tokens.size();
    std::unique_ptr<CHeldValue[]> held(new CHeldValue[count]);
    std::unique_ptr<RValue[]> args(new RValue[count]);
    // Slot 0 carries the function index in place of the command's name, so tokens must not be
    // empty. For the tokens "foo" and "3" the arguments are foo's index and 3, with a count of 2.
    held[0].Get()->val = function;
    held[0].Get()->kind = VALUE_REAL;
    for (size_t i = 1; i < count; ++i)
        TokenValue(tokens[i], held[i].Get());
    // The handler reads the values side by side; the holders release them.
    for (size_t i = 0; i < count; ++i)
        std::memcpy(static_cast<void*>(&args[i]), held[i].Get(), sizeof(RValue));
    CHeldValue result;
    try {
        Builtin_RunRow(Builtin_Row(execute), result.Get(), g_GlobalObject, g_GlobalObject,
                       int32_t(count), args.get());
        return RValue_ToText(result.Get());
    } catch (const VVLFCException& e) {
        // Exceptions end here as text, so a failing command does not unwind into the caller.
        return ExceptionText(e);
    } catch (...) {
        return "ERROR : unhandled exception";
    }
}

// Case-sensitive substring test. A null name never matches, and an empty word matches each name
// that is not null.
bool Contains(const char* name, const std::string& word) {
    return name && std::strstr(name, word.c_str()) != nullptr;
}

bool HasNoSpaceOrAt(const char* text) {
    return std::strpbrk(text, " \r\n@") == nullptr;
}

} // namespace

void DebugOverlay_LogSink(const char* text) {
    std::lock_guard<std::mutex> lock(g_textMutex);
    // Appending and trimming share one lock, so a reader never sees the text over its limit
    // between the two.
    g_log += text;
    Trim();
}

std::string OverlayLog_Text() {
    std::lock_guard<std::mutex> lock(g_textMutex);
    return g_log;
}

void OverlayLog_Clear() {
    std::lock_guard<std::mutex> lock(g_textMutex);
    g_log.clear();
}

void OverlayLog_WithText(void (*fn)(const char* text, void* data), void* data) {
    std::lock_guard<std::mutex> lock(g_textMutex);
    // The pointer is good only during the call, and fn must not log or read the log, as it would
    // wait for the lock its own thread holds.
    fn(g_log.c_str(), data);
}

std::vector<std::string> OverlayConsole_Tokenize(const std::string& line) {
    std::vector<std::string> tokens;
    bool quoted = false;
    bool inToken = false;
    for (char c : line) {
        // A quote toggles the state and is still added to the token, so TokenValue can tell "3" in
        // quotes from the number. The line foo "a b" 3 gives three tokens; an unclosed quote runs
        // to the end of the line.
        if (c == '"') quoted = !quoted;
        // The cast is needed because isspace is undefined for negative char values.
        if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
            inToken = false;
            continue;
        }
        if (!inToken) tokens.emplace_back();
        inToken = true;
        tokens.back() += c;
    }
    return tokens;
}

void OverlayConsole_Execute(const std::vector<std::string>& tokens, bool quiet) {
    if (tokens.empty()) return;
    const char* name = tokens[0].c_str();
    int32_t function = -1;
    // A function hides a script of the same name, and both hide a built-in variable.
    if (!Function_Find(name, &function)) function = Script_FindByShortName(name);
    if (function < 0) {
        const int32_t variable = Variable_BuiltIn_Find(name);
        if (variable < 0) {
            // Printed even when quiet, which silences results but not an unknown name.
            RunnerConsole->Output("ERROR : unknown command \"%s\"\n", name);
            return;
        }
        RValue value{};
        // Starts as undefined, so that is what prints if the getter writes nothing.
        value.kind = VALUE_UNDEFINED;
        Variable_BuiltIn_Get(g_GlobalObject, variable, ARRAY_INDEX_NONE, &value);
        if (!quiet) Print(RValue_ToText(&value));
        RValue_Free(&value);
        return;
    }
    const std::string output = Call(function, tokens);
    if (!quiet) Print(output);
}

bool OverlayConsole_CompareCandidates(const std::string& word, const char* a, const char* b) {
    // For the word "draw", "draw_text" comes before "a_draw" although it is longer, since the
    // prefix test precedes the length test. Equal names give false, as std::sort requires.
    const bool aStarts = std::strncmp(a, word.c_str(), word.size()) == 0;
    const bool bStarts = std::strncmp(b, word.c_str(), word.size()) == 0;
    if (aStarts != bStarts) return aStarts;
    const size_t aLength = std::strlen(a), bLength = std::strlen(b);
    if (aLength != bLength) return aLength < bLength;
    return std::strcmp(a, b) < 0;
}

std::vector<const char*> OverlayConsole_FindCandidates(const std::string& word) {
    // The list borrows the tables' name pointers without copying them, so the result must not
    // outlive those tables.
    std::vector<const char*> list;
    for (int32_t i = 0; i < Builtin_Count(); ++i) {
        const char* name = Builtin_Row(i) ? Builtin_Row(i)->name : nullptr;
        // Testing name[0] first keeps an empty name from being read past its terminator.
        if (!name || name[0] == '@' || (name[0] && name[1] == '@')) continue;
        if (Contains(name, word)) list.push_back(name);
    }
    for (int32_t i = 0; i < builtinVariableCount; ++i)
        if (Contains(g_BuiltinVariables[i].name, word)) list.push_back(g_BuiltinVariables[i].name);
    for (int32_t i = 0; i < Script_Number(); ++i) {
        const char* name = Script_Exists(100000 + i) ? Script_GetName(100000 + i) : nullptr;
        if (Contains(name, word)) list.push_back(name);
    }
    for (uint32_t i = 0; i < g_Bytecode.stringCount; ++i) {
        const char* text = Wad_StringAt(i);
        // Contains comes first because it rejects null, which strpbrk can't take.
        if (!Contains(text, word) || !HasNoSpaceOrAt(text)) continue;
        // Compares text rather than pointers, so a string equal to a name already listed is not
        // offered twice.
        const bool known = std::any_of(list.begin(), list.end(),
                                       [text](const char* c) { return std::strcmp(c, text) == 0; });
        if (!known) list.push_back(text);
    }
    std::sort(list.begin(), list.end(), [&word](const char* a, const char* b) {
        return OverlayConsole_CompareCandidates(word, a, b);
    });
    return list;
}

void OverlayHistory::Append(const std::string& line) {
    m_lines.push_back(line);
}

const std::string* OverlayHistory::Move(bool up) {
    const auto count = int32_t(m_lines.size());
    if (count == 0) return nullptr;
    // With no line recalled yet, either direction starts at the newest. With three lines, repeated
    // Up gives 2, 1, 0, then 2 again.
    if (m_cursor < 0)
        m_cursor = count - 1;
    else if (up)
        m_cursor = m_cursor == 0 ? count - 1 : m_cursor - 1;
    else
        m_cursor = m_cursor == count - 1 ? 0 : m_cursor + 1;
    // Points into the vector, so a later Append may invalidate it.
    return &m_lines[size_t(m_cursor)];
}
