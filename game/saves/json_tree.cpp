// The reader of JSON text into a flat tree: one pass, a node appended for each value, strings
// read in place unless they hold escapes.
#include "game/saves/json_tree.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "runner/data/json/json_utf8.h"

namespace {

// About as deep as the runner's own reader goes; no save file nests so deep.
constexpr int32_t kMostDepth = 1000;

// Reads JSON by recursive descent into one array of nodes, each parent standing directly before
// its children. CJsonTree::Read runs a CReader over the text; every node's "end" is the index just
// past its subtree, and First, Next and Member find their way by it. Nodes hold offsets, not
// strings: into the source text, or into one shared buffer for strings that had escapes. A failed
// read leaves no nodes, and a new Read replaces what the old offsets referred to.
// JsonTree_DecodeString uses the same string reader on a single quoted string.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The four hexadecimal digits at p (within the text), or -1.
int32_t HexCode(const char* p, const char* end) {
    if (end - p < 4) return -1;
    int32_t code = 0;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t digit = JsonUtf8_HexValue(p[i]);
        if (digit < 0) return -1;
        // Four digits reach at most 65535, so a code is never confused with -1. The digits 00e9
        // give 0, 0, 14 and then 233.
        code = code * 16 + digit;
    }
    return code;
}

// The escape at p (its backslash) appended to out; p moves past it.
bool ReadEscape(const char*& p, const char* end, std::string& out) {
    if (end - p < 2) return false;
    const char c = p[1];
    // Both the backslash and the letter are passed here, so for "u" p already stands on the first
    // hexadecimal digit.
    p += 2;
    switch (c) {
    case '"':
    case '\\':
    case '/':
        out.push_back(c);
        return true;
    case 'b':
        out.push_back('\b');
        return true;
    case 'f':
        out.push_back('\f');
        return true;
    case 'n':
        out.push_back('\n');
        return true;
    case 'r':
        out.push_back('\r');
        return true;
    case 't':
        out.push_back('\t');
        return true;
    case 'u':
        break;
    default:
        return false;
    }
    int32_t code = HexCode(p, end);
    if (code < 0) return false;
    p += 4;
    // A high surrogate joins the low one escaped right after it; either alone stands for itself.
    if (code >= 0xD800 && code <= 0xDBFF && end - p >= 6 && p[0] == '\\' && p[1] == 'u') {
        // If no low surrogate follows, p stays where it is and the second escape is read on its
        // own by the next call.
        const int32_t low = HexCode(p + 2, end);
        if (low >= 0xDC00 && low <= 0xDFFF) {
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200, which is
            // 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            p += 6;
        }
    }
    JsonUtf8_Append(out, uint32_t(code));
    return true;
}

// The string at p (its opening quote); p moves past its closing quote. Without escapes nothing
// is appended to out and `escaped` stays false; with them, its whole decoded text is.
bool ReadString(const char*& p, const char* end, std::string& out, bool& escaped) {
    const char* start = ++p;
    escaped = false;
    for (;;) {
        const char* run = p;
        // Takes a run of plain ASCII at once; it stops at a quote, a backslash, a control
        // character, a byte of a longer UTF-8 sequence or the end.
        while (p < end && static_cast<unsigned char>(*p) >= 0x20 &&
               static_cast<unsigned char>(*p) < 0x80 && *p != '"' && *p != '\\')
            ++p;
        if (escaped) out.append(run, size_t(p - run));
        // The text ended before the closing quote.
        if (p == end) return false;
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"') break;
        // Control characters must be escaped in JSON, so a raw one refuses the string.
        if (c < 0x20) return false;
        if (c >= 0x80) {
            const int32_t length = JsonUtf8_Length(reinterpret_cast<const unsigned char*>(p),
                                              reinterpret_cast<const unsigned char*>(end));
            if (length == 0) return false;
            if (escaped) out.append(p, size_t(length));
            p += length;
            continue;
        }
        if (!escaped) {
            // At the first escape the text read so far is copied, and from then on each run is
            // appended as it is read. The text is added to what out already holds, since a
            // document's decoded strings share one buffer.
            out.append(start, size_t(p - start));
            escaped = true;
        }
        if (!ReadEscape(p, end, out)) return false;
    }
    ++p;
    return true;
}

// Reads one document from front to back. A method that returns false ends the whole read, and it
// may leave half-filled nodes behind, which CJsonTree::Read then drops.
class CReader {
  public:
    CReader(std::string_view text, std::vector<CJsonNode>& nodes, std::string& decoded)
        : m_begin(text.data()), m_p(text.data()), m_end(text.data() + text.size()),
          m_nodes(nodes), m_decoded(decoded) {}

    // Only white space may follow the one top value, so "1 2" is refused.
    bool Document() {
        Space();
        if (!Value(0)) return false;
        Space();
        return m_p == m_end;
    }

  private:
    const char* m_begin;
    const char* m_p;
    const char* m_end;
    std::vector<CJsonNode>& m_nodes;
    std::string& m_decoded;

    // The narrowing loses nothing because Read refuses texts too long for 32-bit offsets.
    uint32_t Offset(const char* p) const { return uint32_t(p - m_begin); }

    void Space() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    // Takes the character when it is next.
    bool Take(char c) {
        if (m_p == m_end || *m_p != c) return false;
        ++m_p;
        return true;
    }

    // A string's text: where it lies, in the text or among the decoded ones.
    bool String(uint32_t& at, uint32_t& length, bool& decoded) {
        // The buffer's size before reading is where this string will start if it turns out to have
        // escapes.
        const size_t before = m_decoded.size();
        const char* start = m_p + 1;
        if (!ReadString(m_p, m_end, m_decoded, decoded)) return false;
        at = decoded ? uint32_t(before) : Offset(start);
        // Leaves out the closing quote: for "abc" with its opening quote at offset 10, start is 11
        // and m_p ends at 15, so the length is 3.
        length = decoded ? uint32_t(m_decoded.size() - before) : uint32_t(m_p - 1 - start);
        return true;
    }

    bool Value(int32_t depth) {
        // The depth limit bounds the recursion through Array and Object, and with it the use of
        // the stack.
        if (m_p == m_end || depth > kMostDepth) return false;
        const size_t index = m_nodes.size();
        // The node is added before its children so that it precedes them. It is reached by index
        // because a child's node may make the vector grow and move.
        m_nodes.emplace_back();
        m_nodes[index].at = Offset(m_p);
        bool read = false;
        switch (*m_p) {
        case '{':
            read = Object(index, depth);
            break;
        case '[':
            read = Array(index, depth);
            break;
        case '"': {
            // A reference can be held here, since reading a string adds no nodes.
            CJsonNode& node = m_nodes[index];
            node.kind = JSON_STRING;
            read = String(node.textAt, node.textLength, node.decoded);
            break;
        }
        case 't':
            read = Word("true", JSON_BOOL, index);
            m_nodes[index].truth = true;
            break;
        case 'f':
            read = Word("false", JSON_BOOL, index);
            break;
        case 'n':
            read = Word("null", JSON_NULL, index);
            break;
        default:
            read = Number(m_nodes[index]);
            break;
        }
        // Fetched only now, after any children have been added. For [1,2] the array is node 0 with
        // end 3, and its elements are nodes 1 and 2 with ends 2 and 3.
        CJsonNode& node = m_nodes[index];
        node.length = Offset(m_p) - node.at;
        node.end = uint32_t(m_nodes.size());
        return read;
    }

    // Does not look at what follows the word: in "truex" it takes "true", and the caller then
    // fails on the "x".
    bool Word(const char* word, EJsonKind kind, size_t index) {
        const size_t length = std::strlen(word);
        if (size_t(m_end - m_p) < length || std::memcmp(m_p, word, length) != 0) return false;
        m_p += length;
        m_nodes[index].kind = kind;
        return true;
    }

    bool Array(size_t index, int32_t depth) {
        m_nodes[index].kind = JSON_ARRAY;
        ++m_p;
        Space();
        if (Take(']')) return true;
        uint32_t count = 0;
        // After a comma another value must come, so [1,] fails when Value meets the bracket.
        do {
            Space();
            if (!Value(depth + 1)) return false;
            ++count;
            Space();
        } while (Take(','));
        m_nodes[index].count = count;
        return Take(']');
    }

    bool Object(size_t index, int32_t depth) {
        m_nodes[index].kind = JSON_OBJECT;
        ++m_p;
        Space();
        if (Take('}')) return true;
        uint32_t count = 0;
        do {
            Space();
            // The key is kept in locals because the node that will carry it exists only once Value
            // has added it.
            uint32_t keyAt = 0;
            uint32_t keyLength = 0;
            bool keyDecoded = false;
            if (m_p == m_end || *m_p != '"' || !String(keyAt, keyLength, keyDecoded)) return false;
            Space();
            if (!Take(':')) return false;
            Space();
            // The index at which Value will put the member's own node, ahead of any nodes nested
            // in it.
            const size_t member = m_nodes.size();
            if (!Value(depth + 1)) return false;
            CJsonNode& node = m_nodes[member];
            node.keyAt = keyAt;
            node.keyLength = keyLength;
            node.keyDecoded = keyDecoded;
            ++count;
            Space();
        } while (Take(','));
        m_nodes[index].count = count;
        return Take('}');
    }

    bool Number(CJsonNode& node) {
        node.kind = JSON_NUMBER;
        const char* start = m_p;
        const bool negative = Take('-');
        const char* digits = m_p;
        // A leading zero stands alone: in 012 only the 0 is taken, and the caller fails on the
        // rest.
        if (Take('0')) {
        } else if (m_p < m_end && IsDigit(*m_p)) {
            while (m_p < m_end && IsDigit(*m_p))
                ++m_p;
        } else {
            return false;
        }
        const char* digitsEnd = m_p;
        bool integer = true;
        if (Take('.')) {
            if (!Digits()) return false;
            integer = false;
        }
        if (Take('e') || Take('E')) {
            // At most one sign is taken, and at least one digit must follow it.
            if (!Take('+')) Take('-');
            if (!Digits()) return false;
            integer = false;
        }
        node.integer = integer;
        // A number without fraction or exponent is kept as a 64-bit integer in "whole"; 1.0 and
        // 1e3 count as reals.
        if (integer) {
            node.whole = Whole(digits, digitsEnd, negative);
            return true;
        }
        // Tries the quick way first; from_chars takes the numbers that Exact turns down.
        if (Exact(digits, negative, node.real)) return true;
        const auto [end, error] = std::from_chars(start, m_p, node.real);
        if (error == std::errc::result_out_of_range) {
            // Beyond the doubles' range: the infinity or the zero (or the subnormal) strtod
            // rounds it to.
            node.real = std::strtod(std::string(start, m_p).c_str(), nullptr);
            return true;
        }
        return error == std::errc() && end == m_p;
    }

    // A real of at most 15 digits and a small exponent, the common case, as a product or a
    // quotient of two doubles that hold them exactly: correctly rounded as from_chars is.
    bool Exact(const char* digits, bool negative, double& real) const {
        // 1e22 is the largest power of ten that a double holds exactly, which sets the limit of 22
        // on the scale below.
        static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        int64_t mantissa = 0;
        int32_t count = 0;
        int32_t scale = 0;
        const char* p = digits;
        for (; p < m_p && IsDigit(*p); ++p, ++count)
            mantissa = mantissa * 10 + (*p - '0');
        if (p < m_p && *p == '.')
            for (++p; p < m_p && IsDigit(*p); ++p, ++count, --scale)
                mantissa = mantissa * 10 + (*p - '0');
        if (count > 15) return false;
        if (p < m_p) {
            ++p;
            const bool below = *p == '-';
            if (*p == '-' || *p == '+') ++p;
            int32_t exponent = 0;
            for (; p < m_p; ++p) {
                exponent = exponent * 10 + (*p - '0');
                // Keeps the sum from growing without bound. With at most 15 digits, the fraction
                // cannot bring such an exponent back within 22.
                if (exponent > 400) return false;
            }
            // For 12.5e-3 the mantissa is 125 and the fraction makes the scale -1; the exponent
            // makes it -4, and 125 / 10000 gives 0.0125.
            scale += below ? -exponent : exponent;
        }
        if (scale < -22 || scale > 22) return false;
        // One division or multiplication of exact operands rounds only once. Multiplying by a
        // negative power would not do, since 0.1 and its like are not exact doubles.
        real = scale < 0 ? double(mantissa) / kTens[-scale] : double(mantissa) * kTens[scale];
        // The sign comes last so that -0.0 stays a negative zero.
        if (negative) real = -real;
        return true;
    }

    bool Digits() {
        if (m_p == m_end || !IsDigit(*m_p)) return false;
        while (m_p < m_end && IsDigit(*m_p))
            ++m_p;
        return true;
    }

    // The integer of the digits, held at the nearest end of 64 bits beyond them.
    static int64_t Whole(const char* digits, const char* end, bool negative) {
        constexpr uint64_t kMost = uint64_t(std::numeric_limits<int64_t>::max());
        uint64_t magnitude = 0;
        bool beyond = false;
        for (const char* d = digits; d < end; ++d) {
            const uint64_t digit = uint64_t(*d - '0');
            // Tests before multiplying that the result stays within 2^63, one more than the
            // largest positive value, because that is the magnitude of the smallest negative one.
            // 9223372036854775808 passes here, then becomes the minimum with a minus sign and is
            // held at the maximum without one.
            if (magnitude > (kMost + 1 - digit) / 10) {
                beyond = true;
                break;
            }
            magnitude = magnitude * 10 + digit;
        }
        if (negative)
            return beyond || magnitude > kMost ? std::numeric_limits<int64_t>::min()
                                               : -int64_t(magnitude);
        return beyond || magnitude > kMost ? std::numeric_limits<int64_t>::max()
                                           : int64_t(magnitude);
    }
};

} // namespace

bool CJsonTree::Read(std::string_view text) {
    m_text = text;
    m_nodes.clear();
    m_decoded.clear();
    // Positions are stored in 32 bits, so longer texts are refused; the nodes are already empty by
    // then.
    if (text.size() >= std::numeric_limits<uint32_t>::max()) return false;
    CReader reader(text, m_nodes, m_decoded);
    if (reader.Document()) return true;
    m_nodes.clear();
    return false;
}

const CJsonNode* CJsonTree::Member(const CJsonNode& object, std::string_view key) const {
    if (object.kind != JSON_OBJECT) return nullptr;
    const CJsonNode* found = nullptr;
    // The search goes on after a match, so the last of several equal keys wins: {"a":1,"a":2}
    // gives 2 for "a".
    for (const CJsonNode* member = First(object); member; member = Next(object, *member)) {
        if (member->keyLength != key.size()) continue;
        const std::string_view name = Key(*member);
        // The lengths are equal here, so an empty name means an empty key and key[0] is not read.
        // Comparing the first characters spares most full comparisons.
        if (name.empty() || (name[0] == key[0] && name == key)) found = member;
    }
    return found;
}

const CJsonNode* CJsonTree::First(const CJsonNode& parent) const {
    // The first child lies right behind its parent, so the parent must be a node inside the tree's
    // own array, not a copy.
    return parent.count > 0 ? &parent + 1 : nullptr;
}

const CJsonNode* CJsonTree::Next(const CJsonNode& parent, const CJsonNode& child) const {
    // A child's end is its next sibling's index unless it equals the parent's end. In [[1],2] the
    // inner array is node 1 with end 3, so node 3 follows; that one ends at 4, as the parent does,
    // and is the last.
    return child.end < parent.end ? &m_nodes[child.end] : nullptr;
}

std::string_view CJsonTree::Text(const CJsonNode& node) const {
    // A string's offset counts from the start of whichever buffer "decoded" names, so the flag and
    // the offset belong together.
    const std::string_view from = node.decoded ? std::string_view(m_decoded) : m_text;
    return from.substr(node.textAt, node.textLength);
}

std::string_view CJsonTree::Key(const CJsonNode& node) const {
    const std::string_view from = node.keyDecoded ? std::string_view(m_decoded) : m_text;
    return from.substr(node.keyAt, node.keyLength);
}

std::string_view CJsonTree::Source(const CJsonNode& node) const {
    // The value exactly as written, with its quotes or brackets and with its escapes left
    // undecoded.
    return m_text.substr(node.at, node.length);
}

bool JsonTree_DecodeString(std::string_view quoted, std::string& out) {
    // Cleared first because ReadString appends; for the same reason, quoted must not be a view of
    // out.
    out.clear();
    const char* p = quoted.data();
    const char* end = p + quoted.size();
    bool escaped = false;
    // The closing quote must be the last character, so anything after it makes the call fail.
    if (p == end || *p != '"' || !ReadString(p, end, out, escaped) || p != end) return false;
    // Without escapes ReadString has added nothing, so the text between the quotes is copied here.
    if (!escaped) out.assign(quoted.substr(1, quoted.size() - 2));
    return true;
}
