// Placeholder formatting with the process-wide list of placeholder texts.
#include "runner/lib/strings/string_format.h"

#include "runner/core/text/utf8.h"
#include "runner/lib/strings/string_builder.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// "{0}" ... "{n-1}", grown to the largest n seen (main thread only).
std::vector<std::string> g_placeholders;

// The list only grows, and entry i holds the text "{i}": after a call with n = 5, one with n = 3
// adds nothing. MatchPlaceholder indexes the list up to n, so this has to run before it with the
// same n.
void EnsurePlaceholders(int32_t n) {
    while (static_cast<int32_t>(g_placeholders.size()) < n) {
        char text[16];
        std::snprintf(text, sizeof text, "{%d}", static_cast<int>(g_placeholders.size()));
        g_placeholders.emplace_back(text);
    }
}

// The placeholder number that starts at p, or -1.
int32_t MatchPlaceholder(const char* p, int32_t n) {
    // The closing brace is part of the compared text, so "{1}" does not match at the start of
    // "{10}".
    for (int32_t i = 0; i < n; ++i) {
        const std::string& placeholder = g_placeholders[static_cast<size_t>(i)];
        if (std::strncmp(p, placeholder.c_str(), placeholder.size()) == 0) return i;
    }
    return -1;
}

} // namespace

void String_FormatPlaceholders(CStringBuilder& out, const char* format, int32_t n,
                               const char* const* texts) {
    // With no values there is nothing to replace, and the format goes out as it is.
    if (n <= 0) {
        out.Append(format);
        return;
    }
    EnsurePlaceholders(n);
    // mark is the start of the text not yet written, while cursor reads ahead. For "a{0}b" the "a"
    // is written when "{0}" matches, and mark then stands at "b".
    const char* mark = format;
    const char* cursor = format;
    while (*cursor) {
        int32_t i = MatchPlaceholder(cursor, n);
        if (i >= 0) {
            out.Append(mark, static_cast<size_t>(cursor - mark));
            // The value text goes straight to the output and is not scanned, so a "{1}" inside a
            // value stays as it is.
            out.Append(texts[i]);
            cursor += g_placeholders[static_cast<size_t>(i)].size();
            mark = cursor;
            continue;
        }
        // The step of one character gets past a "{" that starts no placeholder; without it the
        // loop would stay there.
        cursor = UTF8_Next(cursor);
        while (*cursor && *cursor != '{')
            cursor = UTF8_Next(cursor);
    }
    out.Append(mark, static_cast<size_t>(cursor - mark));
}
