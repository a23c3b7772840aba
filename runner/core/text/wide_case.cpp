// The wide-character case table, taken from the C library's Unicode tables of the C.UTF-8
// locale; plain ASCII when that locale is missing.
#include "runner/core/text/wide_case.h"

#include <locale.h>
#include <wctype.h>

namespace {

locale_t Utf8Locale() {
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return locale;
}

bool InTable(uint32_t c) {
    return c <= 0xFFFF;
}

} // namespace

bool WideChar_IsUpper(uint32_t c) {
    if (!InTable(c)) return false;
    if (locale_t l = Utf8Locale()) return iswupper_l(static_cast<wint_t>(c), l) != 0;
    return c >= 'A' && c <= 'Z';
}

bool WideChar_IsLower(uint32_t c) {
    if (!InTable(c)) return false;
    if (locale_t l = Utf8Locale()) return iswlower_l(static_cast<wint_t>(c), l) != 0;
    return c >= 'a' && c <= 'z';
}

uint32_t WideChar_ToLower(uint32_t c) {
    if (!InTable(c)) return c;
    if (locale_t l = Utf8Locale())
        return static_cast<uint32_t>(towlower_l(static_cast<wint_t>(c), l));
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

uint32_t WideChar_ToUpper(uint32_t c) {
    if (!InTable(c)) return c;
    if (locale_t l = Utf8Locale())
        return static_cast<uint32_t>(towupper_l(static_cast<wint_t>(c), l));
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
}
