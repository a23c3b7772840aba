// CStringBuilder: a growing text that becomes a string value without a further copy.
#pragma once

#include <cstddef>
#include <cstdint>

struct RValue;

class CStringBuilder {
  public:
    explicit CStringBuilder(size_t capacity = 256);
    ~CStringBuilder();
    CStringBuilder(const CStringBuilder&) = delete;
    CStringBuilder& operator=(const CStringBuilder&) = delete;

    void Append(const char* bytes, size_t n);
    void Append(const char* text);
    // The code point in its UTF-8 form.
    void AppendChar(uint32_t codePoint);
    // The value's text as string() gives it: a string's own text, else the text writer's.
    void AppendValue(const RValue* value);
    // Drops bytes from the end down to n.
    void Truncate(size_t n);
    size_t Size() const { return m_size; }
    const char* Data() const { return m_text ? m_text : ""; }
    // Releases the value and makes it a new string holding the text; the builder is empty
    // afterwards.
    void TakeInto(RValue* value);

  private:
    // Room for extra more bytes and the terminator; false when memory ran out (the text is
    // then kept as it was and the append is dropped).
    bool Reserve(size_t extra);

    char* m_text;
    size_t m_size;
    size_t m_capacity;
};

// Releases the value and makes it a new string holding a copy of the n bytes.
void String_SetBytes(RValue* value, const char* bytes, size_t n);
