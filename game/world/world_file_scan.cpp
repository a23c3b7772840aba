// A small reader of JSON text that only skips values and names keys: enough to find the records
// of a world file's grid and the tiles of each.
#include "game/world/world_file_scan.h"

namespace {

// Deeper than any world file nests; a deeper text is no world file.
constexpr int32_t kDeepest = 64;

class CScan {
  public:
    explicit CScan(const std::string& text) : m_text(text) {}

    size_t At() const { return m_at; }
    bool Ok() const { return m_ok; }

    void Space() {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\n' ||
                                        m_text[m_at] == '\r' || m_text[m_at] == '\t'))
            ++m_at;
    }
    // Takes the character (after white space) when it is next.
    bool Take(char c) {
        Space();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    bool Fail() { return m_ok = false; }

    // A string; its text between the quotes as it stands, escapes left as they are.
    bool String(std::string* inside = nullptr) {
        if (!Take('"')) return Fail();
        const size_t start = m_at;
        while (m_at < m_text.size() && m_text[m_at] != '"')
            m_at += m_text[m_at] == '\\' ? 2 : 1;
        if (m_at >= m_text.size()) return Fail();
        if (inside) *inside = m_text.substr(start, m_at - start);
        ++m_at;
        return true;
    }

    bool Value(int32_t depth = 0) {
        Space();
        if (depth > kDeepest || m_at >= m_text.size()) return Fail();
        const char c = m_text[m_at];
        if (c == '"') return String();
        if (c == '{') return Object(depth);
        if (c == '[') return Array(depth);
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
            std::string key;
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
        return Members([&](const std::string&, int32_t d) { return Value(d); }, depth);
    }
    bool Array(int32_t depth) {
        return Elements([&](int32_t, int32_t d) { return Value(d); }, depth);
    }

    const std::string& m_text;
    size_t m_at = 0;
    bool m_ok = true;
};

} // namespace

std::vector<CTextSpan> WorldFile_TileSpans(const std::string& text, int32_t countX,
                                           int32_t countY) {
    if (countX <= 0 || countY <= 0) return {};
    std::vector<CTextSpan> spans(size_t(countX) * size_t(countY));
    CScan scan(text);
    bool shaped = true;
    const auto record = [&](int32_t column, int32_t row, int32_t depth) {
        scan.Space();
        if (scan.At() >= text.size() || text[scan.At()] != '{') return scan.Value(depth);
        return scan.Members(
            [&](const std::string& key, int32_t d) {
                if (key != "tile_data") return scan.Value(d);
                scan.Space();
                const size_t start = scan.At();
                if (!scan.Value(d)) return false;
                spans[size_t(column) * size_t(countY) + size_t(row)] = {start, scan.At() - start};
                return true;
            },
            depth);
    };
    const bool read = scan.Members([&](const std::string& key, int32_t depth) {
        if (key != "chunks") return scan.Value(depth);
        return scan.Elements(
            [&](int32_t column, int32_t d) {
                if (column >= countX) shaped = false;
                return scan.Elements(
                    [&](int32_t row, int32_t e) {
                        if (column >= countX || row >= countY) {
                            shaped = false;
                            return scan.Value(e);
                        }
                        return record(column, row, e);
                    },
                    d);
            },
            depth);
    });
    if (!read || !scan.Ok() || !shaped) return {};
    return spans;
}
