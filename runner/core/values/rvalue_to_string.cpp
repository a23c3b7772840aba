// The text writer: numbers, strings (quoted inside containers), arrays and structs with
// recursion warnings, refs by type name.
#include "runner/core/values/rvalue_to_string.h"

#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_access.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_call.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/ref_type.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/visited_set.h"
#include "runner/core/variables/variable_names.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Arrays and structs being written; strings inside them are quoted.
int32_t g_nesting = 0;

// Writes values as text into a block that grows as needed. Write picks the form by kind and calls
// itself through WriteArray for elements, while WriteObject calls the struct's own toString
// method. Both raise g_nesting, which makes WriteString add quotes, and put the container on the
// visited set so that a cycle ends in a warning instead of endless recursion. TextOut holds
// pointers to the caller's three variables, so growth anywhere in the recursion is seen by
// everyone writing to the block.
struct TextOut {
    char** start;
    char** position;
    int32_t* capacity;

    void Append(const char* text, size_t n) {
        // The offset is taken before the block is resized, because a resize may move it and leave
        // the old position pointing nowhere.
        size_t used = *start ? static_cast<size_t>(*position - *start) : 0;
        size_t need = used + n + 1;
        if (!*start || need > static_cast<size_t>(*capacity)) {
            // Doubling keeps repeated small appends from resizing every time. Five characters into
            // a null block need 6 bytes and get 7; three more need 9 and get 14.
            size_t grown = std::max(static_cast<size_t>(*capacity) * 2, need + 1);
            *start = static_cast<char*>(MM_REALLOC(*start, grown));
            *position = *start + used;
            *capacity = static_cast<int32_t>(grown);
        }
        std::memcpy(*position, text, n);
        *position += n;
        **position = 0;
    }
    void Append(const char* text) { Append(text, std::strlen(text)); }
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char buffer[400]; // room for "%.2f" of the largest double
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        // vsnprintf returns the length the full text would have had, so it is capped at the 399
        // characters the buffer can hold.
        if (n > 0) Append(buffer, static_cast<size_t>(std::min(n, int(sizeof buffer) - 1)));
    }
};

void Write(TextOut& out, const RValue* value);

void WriteNumber(TextOut& out, double d) {
    if (std::isnan(d)) {
        out.Append("NaN");
    } else if (std::isinf(d)) {
        out.Append(d < 0 ? "-inf" : "inf");
    } else {
        // A real equal to its truncation prints without decimals: 3.0 gives "3" and 2.5 gives
        // "2.50". For 1e20 the truncation yields the smallest integer, which differs from d, so
        // the value takes the "%.2f" path.
        int64_t whole = Double_TruncInt64(d);
        if (static_cast<double>(whole) == d)
            out.Printf("%lld", static_cast<long long>(whole));
        else
            out.Printf("%.2f", d);
    }
}

void WriteString(TextOut& out, const RValue* value) {
    const char* text = value->pRefString ? value->pRefString->text : nullptr;
    if (g_nesting > 0) out.Append("\"");
    if (text) out.Append(text);
    if (g_nesting > 0) out.Append("\"");
}

// One array or struct being written: strings inside it are quoted and it is on the visited
// set until the scope ends, also when an error unwinds the writer.
class CNestingScope {
  public:
    CNestingScope() { ++g_nesting; }
    ~CNestingScope() { --g_nesting; }
    CNestingScope(const CNestingScope&) = delete;
    CNestingScope& operator=(const CNestingScope&) = delete;
};

// A value taken to be written, released when the scope ends.
class CReadValue {
  public:
    // An undefined value holds nothing to drop, so the destructor may run even if the value was
    // never filled.
    CReadValue() { m_value.kind = VALUE_UNDEFINED; }
    ~CReadValue() { RValue_Free(&m_value); }
    CReadValue(const CReadValue&) = delete;
    CReadValue& operator=(const CReadValue&) = delete;

    RValue* Get() { return &m_value; }

  private:
    RValue m_value{};
};

void WriteArray(TextOut& out, RValue* value) {
    CNestingScope nesting;
    RValueArray* array = value->pRefArray;
    // A null array gets the same warning text as one that is already being written further up.
    if (!array || VisitedSet_Contains(array)) {
        out.Append("\"Warning: recursive array found\"");
        return;
    }
    // The entry lasts only while this array is being written, so the same array appearing twice
    // side by side is written twice; just a true cycle warns.
    CVisitScope visit(array);
    out.Append("[ ");
    for (int32_t i = 0; i < array->length; ++i) {
        if (i > 0) out.Append(",");
        CReadValue element;
        RValue_GetIndexed(element.Get(), value, nullptr, i, false, false);
        Write(out, element.Get());
    }
    out.Append(" ]");
}

void WriteObject(TextOut& out, VVObjectBase* object) {
    if (!object) {
        out.Append("null");
        return;
    }
    CNestingScope nesting;
    if (VisitedSet_Contains(object)) {
        out.Append("\"Warning: recursive struct found\"");
        return;
    }
    CVisitScope visit(object);
    // The struct's text comes entirely from its toString method; without a callable one, or with a
    // result that is not a string, nothing is appended.
    int32_t slot = Variable_FindSlot("toString");
    if (slot < 0) return;
    RValue* method = VVObjectBase_GetVariable(object, slot);
    if (!JS_IsCallable(method)) return;
    CReadValue result;
    Method_CallIfCallable(object, result.Get(), method, 0, nullptr);
    // The method's text stands as it is, unquoted.
    const RValue* text = result.Get();
    if (text->Kind() == VALUE_STRING && text->pRefString && text->pRefString->text)
        out.Append(text->pRefString->text);
}

void Write(TextOut& out, const RValue* value) {
    switch (value->Kind()) {
    case VALUE_REAL:
        WriteNumber(out, value->val);
        break;
    case VALUE_STRING:
        WriteString(out, value);
        break;
    case VALUE_ARRAY:
        WriteArray(out, const_cast<RValue*>(value));
        break;
    case VALUE_PTR:
        if (value->ptr)
            out.Printf("%p", value->ptr);
        else
            out.Append("null");
        break;
    case VALUE_UNDEFINED:
        out.Append("undefined");
        break;
    case VALUE_OBJECT:
        WriteObject(out, value->pObj);
        break;
    case VALUE_INT32:
        out.Printf("%d", value->v32);
        break;
    case VALUE_INT64:
        out.Printf("%lld", static_cast<long long>(value->v64));
        break;
    case VALUE_BOOL:
        out.Append(value->val != 0 ? "1" : "0");
        break;
    case VALUE_REF:
        // The payload's high word is the tag that names the type and its low word is the index, as
        // RValue_SetRef packs them; a low word of 7 prints as 7 after the name.
        out.Printf("ref %s %d",
                   RefType_Name(static_cast<uint32_t>(static_cast<uint64_t>(value->v64) >> 32)),
                   value->v32);
        break;
    case VALUE_UNSET:
        Error_Report("STRING argument is unset");
        break;
    default:
        break;
    }
}

} // namespace

void RValue_ToString(char** start, char** position, int32_t* capacity, const RValue* value) {
    TextOut out{start, position, capacity};
    Write(out, value);
}

std::string RValue_ToText(const RValue* value) {
    char* start = nullptr;
    char* position = nullptr;
    int32_t capacity = 0;
    RValue_ToString(&start, &position, &capacity, value);
    // A value that writes nothing leaves start null, which becomes an empty string. The length
    // comes from position, so the text is not scanned for its end.
    std::string text(start ? start : "", start ? size_t(position - start) : 0);
    MemoryManager::Free(start);
    return text;
}
