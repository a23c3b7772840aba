// Writing and reading the special texts of JSON conversions.
#include "runner/data/json/json_special_text.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "runner/core/values/ref_type.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"

namespace {

// Writes values that plain JSON cannot carry as marked strings and turns such strings back into
// values: NaN and the infinities, 64-bit integers and references. The writers only make text;
// JsonSpecial_Decode recognises it and fills the value, or answers false so that the caller keeps
// the string. Assets are named and references checked through g_assets, so
// JsonSpecial_SetAssetCalls has to run before an asset reference is written or a reference is
// resolved.
constexpr const char* kNan = "@@nan$$";
constexpr const char* kInfinity = "@@infinity$$";
constexpr const char* kMinusInfinity = "@@-infinity$$";
constexpr const char* kInt64Start = "@i64@";
constexpr const char* kInt64End = "$i64$";
constexpr const char* kRefStart = "@ref ";

// The top byte of a tag is its category; for assets the lower 24 bits are the type.
constexpr uint32_t kCategoryMask = 0xFF000000u;
constexpr uint32_t kCategoryAsset = 0x01000000u;

JsonAssetCalls g_assets;

// All three calls must be set; otherwise the program stops here with a message instead of calling
// a null pointer.
const JsonAssetCalls& Assets() {
    if (!g_assets.findByName || !g_assets.nameOf || !g_assets.refExists) {
        std::fprintf(stderr, "no asset calls are set for JSON references\n");
        std::abort();
    }
    return g_assets;
}

bool HasIndexDetail(uint32_t category) {
    return category == 0x02000000u || category == 0x04000000u || category == 0x08000000u;
}

void SetReal(RValue* out, double d) {
    out->val = d;
    out->flags = 0;
    out->kind = VALUE_REAL;
}

// The reference of "type(detail)", or undefined.
void ParseRef(const char* text, RValue* out) {
    // Set first, so that each early return below leaves undefined.
    RValue_InitUndefined(out);
    const char* open = std::strchr(text, '(');
    if (!open) return;
    std::string name(text, size_t(open - text));
    const char* close = std::strchr(open + 1, ')');
    // Without a closing bracket the detail runs to the end of the text.
    std::string detail = close ? std::string(open + 1, size_t(close - open - 1)) : open + 1;
    uint32_t tag = RefType_FromName(name.c_str());
    uint32_t category = tag & kCategoryMask;
    int32_t index = -1;
    if (category == kCategoryAsset) {
        int32_t type = -1;
        index = Assets().findByName(detail.c_str(), &type);
        // The name has to belong to an asset of the very type the tag gives.
        if (index < 0 || static_cast<uint32_t>(type) != (tag & ~kCategoryMask)) return;
    } else if (HasIndexDetail(category)) {
        // A detail without digits reads as 0; refExists then decides.
        index = static_cast<int32_t>(std::strtol(detail.c_str(), nullptr, 10));
    } else {
        return;
    }
    if (!Assets().refExists(tag, index)) return;
    // The index goes through uint32_t so that a negative one cannot spread its sign into the tag.
    // Tag 0x01000000 with index 5 gives 0x0100000000000005.
    out->v64 = static_cast<int64_t>(static_cast<uint64_t>(tag) << 32 | static_cast<uint32_t>(index));
    out->flags = 0;
    out->kind = VALUE_REF;
}

} // namespace

void JsonSpecial_SetAssetCalls(const JsonAssetCalls& calls) {
    g_assets = calls;
}

// Meant for NaN and the infinities only: a finite value would be written as an infinity too.
const char* JsonSpecial_RealText(double value) {
    if (std::isnan(value)) return kNan;
    return value > 0 ? kInfinity : kMinusInfinity;
}

std::string JsonSpecial_Int64Text(int64_t value) {
    char text[48];
    // The bits are written as unsigned hexadecimal, so 255 gives @i64@ff$i64$ and -1 gives sixteen
    // f digits.
    std::snprintf(text, sizeof text, "@i64@%llx$i64$",
                  static_cast<unsigned long long>(static_cast<uint64_t>(value)));
    return text;
}

std::string JsonSpecial_RefText(uint32_t tag, int32_t index) {
    std::string text = kRefStart;
    text += RefType_Name(tag);
    uint32_t category = tag & kCategoryMask;
    // Other categories are written without brackets, and ParseRef reads those back as undefined.
    if (category == kCategoryAsset) {
        const char* name = Assets().nameOf(index, static_cast<int32_t>(tag & ~kCategoryMask));
        text += "(";
        text += name ? name : "";
        text += ")";
    } else if (HasIndexDetail(category)) {
        text += "(" + std::to_string(index) + ")";
    }
    return text;
}

bool JsonSpecial_Decode(const char* text, RValue* out) {
    if (!text || text[0] != '@') return false;
    if (std::strncmp(text, kRefStart, std::strlen(kRefStart)) == 0) {
        ParseRef(text + std::strlen(kRefStart), out);
        // True even when the reference was not found: the value is then undefined, not the string.
        return true;
    }
    size_t length = std::strlen(text);
    // The two marks take ten characters, so a longer text has something between them and the marks
    // cannot overlap.
    if (std::strncmp(text, kInt64Start, std::strlen(kInt64Start)) == 0 && length > 10 &&
        std::strcmp(text + length - std::strlen(kInt64End), kInt64End) == 0) {
        unsigned long long bits = 0;
        if (std::sscanf(text, "@i64@%llx", &bits) != 1) return false;
        out->v64 = static_cast<int64_t>(bits);
        out->flags = 0;
        out->kind = VALUE_INT64;
        return true;
    }
    if (std::strcmp(text, kNan) == 0) {
        SetReal(out, std::numeric_limits<double>::quiet_NaN());
        return true;
    }
    if (std::strcmp(text, kInfinity) == 0) {
        SetReal(out, std::numeric_limits<double>::infinity());
        return true;
    }
    if (std::strcmp(text, kMinusInfinity) == 0) {
        SetReal(out, -std::numeric_limits<double>::infinity());
        return true;
    }
    return false;
}
