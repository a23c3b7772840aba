// A small reader of JSON text that only skips values and names keys: enough to find the records
// of a world file's grid and the strings that may be special texts.
#include "game/saves/world_file_scan.h"

#include <string_view>

namespace {

// Deeper than any world file nests; a deeper text is no world file.
constexpr int32_t kDeepest = 64;

// Walks the text once with one position, m_at, which only moves forward. Value goes through Object
// and Array into Members and Elements and from there back to Value, so nesting in the text is
// recursion here, and the depth limit bounds the stack too. A failure stays in m_ok. The text and
// the list of specials are held by reference and must outlive the scan.
class CScan {
  public:
    CScan(const std::string& text, std::vector<CTextSpan>& specials)
        : m_text(text), m_specials(specials) {}

    size_t At() const { return m_at; }
    bool Ok() const { return m_ok; }

    void Space() {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\n' ||
                                        m_text[m_at] == '\r' || m_text[m_at] == '\t'))
            ++m_at;
    }
    // Takes the character (after white space) when it is next.
    bool Take(char c) {
        // White space stays skipped even when another character follows, so a Take that answers
        // false can still move the position.
        Space();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    bool Fail() { return m_ok = false; }

    // A string; its text between the quotes as it stands, escapes left as they are.
    bool String(std::string_view* inside = nullptr) {
        if (!Take('"')) return Fail();
        const size_t start = m_at;
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string. A backslash as the text's last character carries the position past the end,
        // which the check below treats as an unclosed string.
        while (m_at < m_text.size() && m_text[m_at] != '"')
            m_at += m_text[m_at] == '\\' ? 2 : 1;
        if (m_at >= m_text.size()) return Fail();
        if (inside) *inside = std::string_view(m_text).substr(start, m_at - start);
        ++m_at;
        return true;
    }

    bool Value(int32_t depth = 0) {
        Space();
        if (depth > kDeepest || m_at >= m_text.size()) return Fail();
        const char c = m_text[m_at];
        if (c == '"') {
            const size_t start = m_at;
            if (!String()) return false;
            // The string is known to be closed here, so start + 1 is inside the text even for an
            // empty string, where it is the closing quote.
            if (m_text[start + 1] == '@' || m_text.compare(start + 1, 6, "\\u0040") == 0)
                m_specials.push_back({start, m_at - start});
            return true;
        }
        if (c == '{') return Object(depth);
        if (c == '[') return Array(depth);
        // Numbers and bare words are skipped without a check of their spelling. An empty one
        // fails, which is how "[1,]" is refused: after the comma the position already stands on
        // "]".
        const size_t start = m_at;
        while (m_at < m_text.size() && m_text[m_at] != ',' && m_text[m_at] != ']' &&
               m_text[m_at] != '}' && m_text[m_at] != ' ' && m_text[m_at] != '\n')
            ++m_at;
        return m_at > start || Fail();
    }

    // An object, each member's value handed to `member` (which reads it) with its key.
    template <class F> bool Members(F member, int32_t depth = 0) {
        if (!Take('{')) return Fail();
        if (Take('}')) return true;
        do {
            std::string_view key;
            // Keys are read by String and not by Value, which keeps them out of the specials. A
            // false from `member` fails the whole scan, not just this object.
            if (!String(&key) || !Take(':') || !member(key, depth + 1)) return Fail();
        } while (Take(','));
        return Take('}') || Fail();
    }
    // An array, each element handed to `element` (which reads it) with its index.
    template <class F> bool Elements(F element, int32_t depth = 0) {
        if (!Take('[')) return Fail();
        if (Take(']')) return true;
        int32_t index = 0;
        do {
            if (!element(index++, depth + 1)) return Fail();
        } while (Take(','));
        return Take(']') || Fail();
    }

  private:
    bool Object(int32_t depth) {
        return Members([&](std::string_view, int32_t d) { return Value(d); }, depth);
    }
    bool Array(int32_t depth) {
        return Elements([&](int32_t, int32_t d) { return Value(d); }, depth);
    }

    const std::string& m_text;
    std::vector<CTextSpan>& m_specials;
    size_t m_at = 0;
    bool m_ok = true;
};

} // namespace

CWorldSpans WorldFile_Scan(const std::string& text, int32_t countX, int32_t countY,
                           const CScanWatch& watch) {
    CWorldSpans found;
    if (countX <= 0 || countY <= 0) return found;
    const size_t cells = size_t(countX) * size_t(countY);
    // Sized before the scan because records are stored by cell index; a cell not reached yet still
    // holds an empty span when the watch looks.
    found.records.resize(cells);
    CScan scan(text, found.specials);
    bool shaped = false;
    size_t scanned = 0;
    const auto record = [&](size_t cell, int32_t depth) {
        scan.Space();
        const size_t start = scan.At();
        const bool read = scan.Value(depth);
        found.records[cell] = {start, scan.At() - start};
        // The watch is asked only after a record that could be read. Its false becomes a failure
        // of the scan, so every level above returns without reading on.
        return read && (!watch || watch(found, ++scanned) || scan.Fail());
    };
    const auto grid = [&](int32_t depth) {
        int32_t columns = 0;
        bool rows = true;
        const bool read = scan.Elements(
            [&](int32_t column, int32_t d) {
                ++columns;
                int32_t count = 0;
                const bool readColumn = scan.Elements(
                    [&](int32_t row, int32_t e) {
                        ++count;
                        // Cells beyond the grid are still read, to get past them, but have no
                        // place in records. With 2 columns of 3, column 1 row 2 is cell 1 * 3 + 2
                        // = 5, the last one.
                        if (column >= countX || row >= countY) return scan.Value(e);
                        return record(size_t(column) * size_t(countY) + size_t(row), e);
                    },
                    d);
                rows = rows && count == countY;
                return readColumn;
            },
            depth);
        shaped = read && rows && columns == countX;
        return read;
    };
    found.read = scan.Members([&](std::string_view key, int32_t depth) {
        scan.Space();
        // Taken after the white space, so that the span starts at the value itself and text[at] is
        // its first character.
        const size_t at = scan.At();
        const bool read = key == "chunks" && at < text.size() && text[at] == '['
                              ? grid(depth)
                              : scan.Value(depth);
        if (key == "chunks") found.chunks = {at, scan.At() - at};
        return read;
    });
    scan.Space();
    // Anything but white space after the closing brace makes the text unread.
    found.read = found.read && scan.Ok() && scan.At() == text.size();
    found.shaped = found.read && shaped;
    // Specials and the chunks span are not cleared, so after a failure they hold only what was
    // found up to it.
    if (!found.shaped) found.records.clear();
    return found;
}
