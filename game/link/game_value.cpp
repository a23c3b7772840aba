// CValue: owned script values for game code.
#include "game/link/game_value.h"

#include <cstring>

#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_compare.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/rvalue_to_string.h"

// Fills, copies, moves and reads the runner value that a CValue owns. Construction and conversion
// are handed to the runner's own functions, so results follow script rules. Assignment gives up
// the old content before taking the new, and a moved-from value is left undefined. Element reads
// share one checked helper that yields null after reporting, which the callers turn into an
// undefined value.
CValue::CValue(bool b) {
    RValue_InitBool(&m_v, b ? 1 : 0);
}

CValue::CValue(const char* text) {
    RValue_InitString(&m_v, text);
}

CValue& CValue::operator=(const CValue& other) {
    // Without this test, self-assignment would release the content and then copy from what was
    // just released.
    if (this != &other) {
        Release();
        CopyFrom(other.m_v);
    }
    return *this;
}

CValue& CValue::operator=(CValue&& other) noexcept {
    if (this != &other) {
        Release();
        std::memcpy(static_cast<void*>(&m_v), &other.m_v, sizeof m_v);
        // The content now has one owner, this value; marking the source undefined keeps its
        // destructor from releasing it again.
        other.m_v.kind = VALUE_UNDEFINED;
    }
    return *this;
}

CValue CValue::Object(VVObjectBase* object) {
    CValue value;
    RValue_SetObject(&value.m_v, object);
    return value;
}

CValue CValue::Ref(uint32_t tag, int32_t index) {
    CValue value;
    RValue_SetRef(&value.m_v, tag, index);
    return value;
}

double CValue::ConvertedReal() const {
    return RValue_ToReal(&m_v);
}

int32_t CValue::Int() const {
    return RValue_ToInt32(&m_v);
}

bool CValue::ConvertedBool() const {
    return RValue_ToBool(&m_v);
}

std::string CValue::Text() const {
    if (Kind() == VALUE_STRING) return m_v.pRefString && m_v.pRefString->text ? m_v.pRefString->text : "";
    char* start = nullptr;
    char* position = nullptr;
    int32_t capacity = 0;
    // The text is written to a buffer handed back through start, so it is copied into the string
    // before the buffer is freed.
    RValue_ToString(&start, &position, &capacity, &m_v);
    std::string text = start ? start : "";
    MemoryManager::Free(start);
    return text;
}

namespace {

// Element i of the array value, or null after the script error for a value that is not an
// array or an index outside it.
const RValue* Element(const RValue& array, int32_t i) {
    if ((array.kind & KIND_MASK) != VALUE_ARRAY || !array.pRefArray) {
        Error_Report("trying to index variable that is not an array");
        return nullptr;
    }
    const int32_t length = array.pRefArray->Length();
    if (i < 0 || i >= length) {
        Error_Report("index out of bounds request %d maximum size is %d", i, length);
        return nullptr;
    }
    return array.pRefArray->Item(i);
}

} // namespace

CValue CValue::operator[](int32_t i) const {
    return CValue(Element(m_v, i));
}

CValue CValue::At(int32_t i, int32_t j) const {
    // The row is a pointer into the outer array, not a counted copy. A null row has already been
    // reported, so it ends here without a second report.
    const RValue* row = Element(m_v, i);
    return row ? CValue(Element(*row, j)) : CValue();
}

int32_t CValue::Length() const {
    return Kind() == VALUE_ARRAY && m_v.pRefArray ? m_v.pRefArray->Length() : 0;
}

bool CValue::Is(const RValue& value, const char* text) {
    if (value.Kind() != VALUE_STRING)
        return RValue_Compare(&value, CValue(text).Raw(), g_MathEpsilon, false) == 0;
    // An empty or missing text equals only an empty one.
    const char* own = value.pRefString ? value.pRefString->text : nullptr;
    // Handles null and empty before strcmp, which must not get a null pointer: a missing string
    // against "" is true, "a" against "" is false.
    if (!own || !*own || !*text) return (!own || !*own) && !*text;
    return std::strcmp(own, text) == 0;
}

