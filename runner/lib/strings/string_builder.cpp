// CStringBuilder: the text grows by doubling in a memory-manager block that the counted string
// record then adopts.
#include "runner/lib/strings/string_builder.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/text/utf8.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/rvalue_to_string.h"

#include <cstring>

namespace {

// A new record owning the block (count 1), stored in the value after releasing it.
void AdoptText(RValue* value, char* text, size_t n) {
    auto* record = static_cast<CountedString*>(MM_ALLOC(sizeof(CountedString), true));
    record->text = text;
    record->count = 1;
    record->length = static_cast<uint32_t>(n);
    RValue_Free(value);
    value->pRefString = record;
    value->flags = 0;
    value->kind = VALUE_STRING;
}

} // namespace

CStringBuilder::CStringBuilder(size_t capacity) : m_text(nullptr), m_size(0), m_capacity(0) {
    Reserve(capacity < 16 ? 15 : capacity - 1);
}

CStringBuilder::~CStringBuilder() {
    MM_FREE(m_text);
}

bool CStringBuilder::Reserve(size_t extra) {
    size_t need = m_size + extra + 1;
    if (need <= m_capacity) return true;
    size_t grown = m_capacity * 2;
    if (grown < need) grown = need;
    // On failure the memory manager has reported it and the old block stays.
    auto* text = static_cast<char*>(MM_REALLOC(m_text, grown));
    if (!text) return false;
    m_text = text;
    m_capacity = grown;
    m_text[m_size] = 0;
    return true;
}

void CStringBuilder::Append(const char* bytes, size_t n) {
    if (n == 0 || !Reserve(n)) return;
    std::memcpy(m_text + m_size, bytes, n);
    m_size += n;
    m_text[m_size] = 0;
}

void CStringBuilder::Append(const char* text) {
    Append(text, std::strlen(text));
}

void CStringBuilder::AppendChar(uint32_t codePoint) {
    if (!Reserve(4)) return;
    char* cursor = m_text + m_size;
    UTF8_PutChar(&cursor, codePoint);
    m_size = static_cast<size_t>(cursor - m_text);
    m_text[m_size] = 0;
}

void CStringBuilder::AppendValue(const RValue* value) {
    if (value->Kind() == VALUE_STRING) {
        const char* text = RValue_GetText(value);
        if (text) Append(text);
        return;
    }
    // The writer may move the block and then be ended by an error: the builder takes the
    // block as it stands either way, never the one given back.
    class CWriteScope {
      public:
        explicit CWriteScope(CStringBuilder& builder)
            : start(builder.m_text), position(builder.m_text + builder.m_size),
              capacity(static_cast<int32_t>(builder.m_capacity)), m_builder(builder) {}
        ~CWriteScope() {
            m_builder.m_text = start;
            m_builder.m_size = static_cast<size_t>(position - start);
            m_builder.m_capacity = static_cast<size_t>(capacity);
        }
        CWriteScope(const CWriteScope&) = delete;
        CWriteScope& operator=(const CWriteScope&) = delete;

        char* start;
        char* position;
        int32_t capacity;

      private:
        CStringBuilder& m_builder;
    };
    CWriteScope write(*this);
    RValue_ToString(&write.start, &write.position, &write.capacity, value);
}

void CStringBuilder::Truncate(size_t n) {
    if (n >= m_size) return;
    m_size = n;
    m_text[m_size] = 0;
}

void CStringBuilder::TakeInto(RValue* value) {
    if (!m_text && !Reserve(0)) {
        String_SetBytes(value, "", 0);
        return;
    }
    char* text = m_text;
    size_t n = m_size;
    m_text = nullptr;
    m_size = 0;
    m_capacity = 0;
    AdoptText(value, text, n);
}

void String_SetBytes(RValue* value, const char* bytes, size_t n) {
    auto* text = static_cast<char*>(MM_ALLOC(n + 1, false));
    if (n) std::memcpy(text, bytes, n);
    text[n] = 0;
    AdoptText(value, text, n);
}
