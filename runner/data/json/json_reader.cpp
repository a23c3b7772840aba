// The direct reader: plain JSON text straight into structs, arrays, reals, strings and special
// texts, for the common case of well-formed text; anything else is left to the tokenizer.
#include "runner/data/json/json_reader.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runner/code/objects/held_value.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"
#include "runner/data/json/json_convert.h"
#include "runner/data/json/json_special_text.h"
#include "runner/data/json/json_state.h"
#include "runner/data/json/json_utf8.h"

namespace {

// Attributes of the members of a parsed struct: enumerable, writable, configurable.
constexpr uint32_t kMemberAttributes = 7;
// Deeper documents go to the tokenizer, which enforces the bound and its error.
constexpr int32_t kMaxDepth = JSON_MAX_DEPTH - 10;
// Integers of more digits may leave 64 bits.
constexpr int32_t kMaxIntegerDigits = 18;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Walks one cursor, m_p, over zero-terminated text. Each read method starts at the first character
// of its item and leaves the cursor just after it, and the callers skip the space between items.
// The first false ends the whole read: depth and cursor are not put back, so a reader serves one
// document only.
class CJsonReader {
  public:
    explicit CJsonReader(const char* text) : m_p(text) {}

    bool ReadDocument(RValue* out) {
        SkipSpace();
        if (*m_p != '{' && *m_p != '[') return false;
        if (!ReadValue(out)) return false;
        SkipSpace();
        return *m_p == '\0';
    }

  private:
    const char* m_p;
    int32_t m_depth = 0;
    // The last string read. The next ReadText overwrites it, so a caller must use it or take it
    // away first.
    std::string m_text;
    // The elements of the arrays being read, innermost last, as the bytes of their values
    // (values have no copy of their own; these ones move).
    struct ElementBytes {
        alignas(RValue) unsigned char bytes[sizeof(RValue)];
    };
    // One stack serves all nested arrays. In [1,[2,3],4] the outer array starts at 0 and puts 1 in
    // slot 0; the inner one starts at 1, uses slots 1 and 2, and cuts the stack back to one
    // element; then the inner array itself lands in slot 1 and 4 in slot 2. Growth moves the
    // bytes, so no Element pointer may be kept across a read.
    std::vector<ElementBytes> m_elements;

    RValue* Element(size_t i) { return reinterpret_cast<RValue*>(m_elements[i].bytes); }

    void SkipSpace() {
        while (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t')
            ++m_p;
    }

    bool ReadValue(RValue* out) {
        switch (*m_p) {
        case '{':
            return ReadObject(out);
        case '[':
            return ReadArray(out);
        case '"':
            if (!ReadText()) return false;
            // Text that starts with @ but is no special text, such as "@hello", is not decoded and
            // stays a string.
            if (JsonKeepSpecialText || m_text[0] != '@' || !JsonSpecial_Decode(m_text.c_str(), out))
                RValue_InitString(out, m_text.c_str());
            return true;
        case 't':
            return ReadWord("true", 1.0, VALUE_BOOL, out);
        case 'f':
            return ReadWord("false", 0.0, VALUE_BOOL, out);
        case 'n':
            return ReadWord("null", 0.0, VALUE_UNDEFINED, out);
        default:
            return ReadNumber(out);
        }
    }

    // The terminator differs from every letter of the word, so text that ends early fails here.
    // For null, out is left alone and must already be undefined. A longer word such as "truest"
    // matches, and its tail is then refused by whoever expects a comma or a closing bracket.
    bool ReadWord(const char* word, double value, uint32_t kind, RValue* out) {
        for (; *word; ++word, ++m_p)
            if (*m_p != *word) return false;
        if (kind != VALUE_UNDEFINED) {
            out->val = value;
            out->kind = kind;
        }
        return true;
    }

    bool ReadObject(RValue* out) {
        if (++m_depth > kMaxDepth) return false;
        ++m_p;
        // The struct is put in out before its members are read, so after a failure the owner of
        // out frees what was built.
        VVObjectBase* object = Struct_CreateValue(out);
        Struct_InitObject(out);
        object->className = "___struct___";
        SkipSpace();
        if (*m_p == '}') {
            ++m_p;
            --m_depth;
            return true;
        }
        std::string name;
        for (;;) {
            // A comma has to be followed by another quoted name, which is why {"a":1,} is refused.
            if (*m_p != '"' || !ReadText()) return false;
            // The name is taken out of m_text before ReadValue can overwrite it with a string
            // value or an inner name.
            name.swap(m_text);
            SkipSpace();
            if (*m_p != ':') return false;
            ++m_p;
            SkipSpace();
            CHeldValue value;
            if (!ReadValue(value.Get())) return false;
            object->AddRValue(name.c_str(), value.Get(), kMemberAttributes);
            SkipSpace();
            if (*m_p == '}') break;
            if (*m_p != ',') return false;
            ++m_p;
            SkipSpace();
        }
        ++m_p;
        --m_depth;
        return true;
    }

    // The elements are gathered first and stored from the last to the first, so that the
    // array takes its length once.
    bool ReadArray(RValue* out) {
        if (++m_depth > kMaxDepth) return false;
        ++m_p;
        size_t first = m_elements.size();
        bool read = ReadElements();
        if (read) {
            Array_MakeNew(out);
            // Counts down without going below zero on an unsigned index: with first at 1 and three
            // elements on the stack, i is 2 and then 1, stored at array indexes 1 and 0. An empty
            // array skips the loop.
            for (size_t i = m_elements.size(); i-- > first;)
                RValue_SetIndexed(out, Element(i), nullptr, static_cast<int32_t>(i - first));
        }
        // Runs after success and failure alike. A failed read leaves the elements gathered before
        // the failure, and the resize below drops only bytes, so they must be freed here.
        for (size_t i = first; i < m_elements.size(); ++i)
            RValue_Free(Element(i));
        m_elements.resize(first);
        --m_depth;
        return read;
    }

    bool ReadElements() {
        SkipSpace();
        if (*m_p == ']') {
            ++m_p;
            return true;
        }
        for (;;) {
            RValue element;
            RValue_InitUndefined(&element);
            if (!ReadValue(&element)) {
                RValue_Free(&element);
                return false;
            }
            ElementBytes bytes;
            // From here the stack owns the value; element must not be freed after the copy.
            std::memcpy(bytes.bytes, static_cast<const void*>(&element), sizeof element);
            m_elements.push_back(bytes);
            SkipSpace();
            if (*m_p == ']') break;
            if (*m_p != ',') return false;
            ++m_p;
            SkipSpace();
        }
        ++m_p;
        return true;
    }

    // The string at m_p (its opening quote) into m_text, escapes decoded.
    bool ReadText() {
        m_text.clear();
        const char* p = m_p + 1;
        for (;;) {
            const char* run = p;
            // Plain ASCII is taken as a run and appended at once. The cast matters where char is
            // signed: bytes from 0x80 up would otherwise compare as negative.
            while (static_cast<unsigned char>(*p) >= 0x20 &&
                   static_cast<unsigned char>(*p) < 0x80 && *p != '"' && *p != '\\')
                ++p;
            m_text.append(run, size_t(p - run));
            auto c = static_cast<unsigned char>(*p);
            if (c == '"') break;
            // The terminator also falls in this range, so an unclosed string ends here.
            if (c < 0x20) return false;
            if (c >= 0x80) {
                const auto* lead = reinterpret_cast<const unsigned char*>(p);
                int32_t length = JsonUtf8_Length(lead, lead + 4);
                if (length == 0) return false;
                m_text.append(p, size_t(length));
                p += length;
                continue;
            }
            if (!ReadEscape(&p)) return false;
        }
        // The cursor moves only once the closing quote is found; until then p runs ahead on its
        // own.
        m_p = p + 1;
        return true;
    }

    // The escape at *p (its backslash), appended; *p moves past it.
    bool ReadEscape(const char** p) {
        const char* s = *p + 1;
        switch (*s) {
        case '"':
        case '\\':
        case '/':
            m_text.push_back(*s);
            break;
        case 'b':
            m_text.push_back('\b');
            break;
        case 'f':
            m_text.push_back('\f');
            break;
        case 'n':
            m_text.push_back('\n');
            break;
        case 'r':
            m_text.push_back('\r');
            break;
        case 't':
            m_text.push_back('\t');
            break;
        case 'u': {
            int32_t code = HexCode(s + 1);
            // Refuses bad digits (-1), a low surrogate with no high one before it, and zero, which
            // would cut the text short where it is handed on as a C string.
            if (code <= 0 || (code >= 0xDC00 && code <= 0xDFFF)) return false;
            if (code >= 0xD800 && code <= 0xDBFF) {
                // s stands on the u and its digits fill s[1] to s[4], so the second escape of the
                // pair must start at s[5] and its digits at s[7].
                if (s[5] != '\\' || s[6] != 'u') return false;
                int32_t low = HexCode(s + 7);
                if (low < 0xDC00 || low > 0xDFFF) return false;
                // Each surrogate carries ten bits. For D83D DE00 this is 0x10000 + (0x3D << 10) +
                // 0x200, which is 0x1F600.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                // Moves to the second u, so that the step over four digits below serves single
                // escapes and pairs alike.
                s += 6;
            }
            JsonUtf8_Append(m_text, static_cast<uint32_t>(code));
            s += 4;
            break;
        }
        default:
            return false;
        }
        *p = s + 1;
        return true;
    }

    // The four hexadecimal digits at s, or -1.
    static int32_t HexCode(const char* s) {
        int32_t code = 0;
        for (int32_t i = 0; i < 4; ++i) {
            int32_t digit = JsonUtf8_HexValue(s[i]);
            if (digit < 0) return -1;
            code = code * 16 + digit;
        }
        return code;
    }

    bool ReadNumber(RValue* out) {
        const char* start = m_p;
        const char* p = m_p;
        bool negative = *p == '-';
        if (negative) ++p;
        const char* digits = p;
        if (*p == '0') {
            ++p;
        } else {
            if (!IsDigit(*p)) return false;
            while (IsDigit(*p))
                ++p;
        }
        const char* digitsEnd = p;
        bool integer = true;
        if (*p == '.') {
            ++p;
            if (!IsDigit(*p)) return false;
            while (IsDigit(*p))
                ++p;
            integer = false;
        }
        if (*p == 'e' || *p == 'E') {
            ++p;
            if (*p == '+' || *p == '-') ++p;
            if (!IsDigit(*p)) return false;
            while (IsDigit(*p))
                ++p;
            integer = false;
        }
        // Digits can be left only after a leading zero, because the loops above take all they
        // meet: 012 is refused here.
        if (IsDigit(*p)) return false;
        m_p = p;
        if (integer) {
            // Eighteen digits reach at most 999999999999999999, so the sum below cannot overflow.
            if (digitsEnd - digits > kMaxIntegerDigits) return false;
            int64_t value = 0;
            for (const char* d = digits; d < digitsEnd; ++d)
                value = value * 10 + (*d - '0');
            if (negative) value = -value;
            // Integers within these bounds become reals and the rest stay 64-bit: 2147483647 is a
            // real, while 2147483648 and -2147483648 are int64. A whole -0 comes out as plain 0.
            if (value > 2147483647 || value < -2147483647) {
                out->v64 = value;
                out->kind = VALUE_INT64;
            } else {
                out->val = static_cast<double>(value);
                out->kind = VALUE_REAL;
            }
            return true;
        }
        double value = 0;
        // from_chars does not depend on the locale, so the decimal point is read the same
        // everywhere. A value out of range, such as 1e400, reports an error and the read fails.
        auto [end, error] = std::from_chars(start, p, value);
        if (error != std::errc() || end != p) return false;
        out->val = value;
        out->kind = VALUE_REAL;
        return true;
    }
};

} // namespace

bool JsonReader_Read(RValue* out, const char* text) {
    // The old value is freed first, so out must hold a valid value on entry.
    RValue_Free(out);
    RValue_InitUndefined(out);
    CJsonReader reader(text);
    if (reader.ReadDocument(out)) return true;
    // A failed read can leave a partly filled struct in out, which is dropped here.
    RValue_Free(out);
    RValue_InitUndefined(out);
    return false;
}
