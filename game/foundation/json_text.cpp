#include "game/foundation/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/link/game_script.h"
#include "runner/core/errors/error.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/visited_set.h"
#include "runner/core/variables/variable_names.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/json/json_convert.h"
#include "runner/data/json/json_special_text.h"

GAME_FUNCTION(json_stringify)

namespace {

// The slot id of the marker of a script's initialised statics, never written.
constexpr int32_t kStaticsMarkerSlot = 99999;
// The nesting of the structs the left-out members are taken from: grid, column, struct.
constexpr int32_t kGridStructDepth = 2;

const char kHex[] = "0123456789abcdef";

// The escaped form of a character that JSON text cannot hold as it is, or null.
const char* Escape(unsigned char c) {
    switch (c) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '/':
        return "\\/";
    case '\b':
        return "\\b";
    case '\f':
        return "\\f";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        return nullptr;
    }
}

void AppendString(std::string& out, const char* text) {
    out += '"';
    const char* run = text;
    for (const char* c = text; *c; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        const char* escaped = Escape(byte);
        if (!escaped && byte >= ' ') continue;
        out.append(run, size_t(c - run));
        run = c + 1;
        if (escaped) {
            out += escaped;
        } else {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        }
    }
    out += run;
    out += '"';
}

void AppendInteger(std::string& out, int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// A real with seventeen significant digits and ".0" on a whole number; NaN and the infinities
// as their special texts.
void AppendReal(std::string& out, double value) {
    if (std::isnan(value) || std::isinf(value)) {
        AppendString(out, JsonSpecial_RealText(value));
        return;
    }
    // Whole numbers below 10^15 print as their digits (the common case, without printf).
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        if (value == 0 && std::signbit(value)) {
            out += "-0.0";
            return;
        }
        AppendInteger(out, static_cast<int64_t>(value));
        out += ".0";
        return;
    }
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%.17g", value);
    if (length <= 0) return;
    char* comma = std::strchr(text, ',');
    if (comma) *comma = '.';
    out.append(text, size_t(length));
    if (!comma && !std::strchr(text, '.') && !std::strchr(text, 'e')) out += ".0";
}

void AppendInt64(std::string& out, int64_t value) {
    if (value >= -2147483647 && value <= 2147483646) {
        AppendInteger(out, value);
        return;
    }
    const auto real = static_cast<double>(value);
    if (real >= -9223372036854775808.0 && real < 9223372036854775808.0 &&
        static_cast<int64_t>(real) == value) {
        AppendReal(out, real);
        return;
    }
    AppendString(out, JsonSpecial_Int64Text(value).c_str());
}

class CWriter {
  public:
    CWriter(VVObjectBase* self, std::string& out, const std::vector<std::string>* leftOut)
        : m_self(self), m_out(out), m_leftOut(leftOut) {}

    void Value(const RValue* value, int32_t depth) {
        if (depth >= JSON_MAX_DEPTH) {
            Error_Report("JSON nesting deeper than %d levels", JSON_MAX_DEPTH);
            m_out += "null";
            return;
        }
        // The ds containers go through the JSON writer itself.
        if (value->kind & (DS_MARK_MAP | DS_MARK_LIST)) {
            m_out += Game_Call(m_self, f_json_stringify, CValue(value)).Text();
            return;
        }
        switch (value->Kind()) {
        case VALUE_REAL:
            AppendReal(m_out, value->val);
            return;
        case VALUE_STRING: {
            const char* text = RValue_GetText(value);
            AppendString(m_out, text ? text : "");
            return;
        }
        case VALUE_ARRAY:
            if (VisitedSet_Contains(value->pRefArray)) break;
            Array(value->pRefArray, depth);
            return;
        case VALUE_PTR: {
            if (!value->ptr) break;
            char text[32];
            std::snprintf(text, sizeof text, "%p", value->ptr);
            AppendString(m_out, text);
            return;
        }
        case VALUE_OBJECT:
            if (!value->pObj || VisitedSet_Contains(value->pObj)) break;
            Struct(value->pObj, depth);
            return;
        case VALUE_INT32:
            AppendInteger(m_out, value->v32);
            return;
        case VALUE_INT64:
            AppendInt64(m_out, value->v64);
            return;
        case VALUE_BOOL:
            m_out += value->val != 0 ? "true" : "false";
            return;
        case VALUE_REF:
            Ref(value);
            return;
        default:
            break;
        }
        m_out += "null";
    }

  private:
    // The same few assets are named again and again: their texts are kept while the writer lives.
    struct CRefText {
        uint64_t ref;
        std::string text;
    };

    void Ref(const RValue* value) {
        const auto ref = static_cast<uint64_t>(value->v64);
        for (const CRefText& known : m_refs)
            if (known.ref == ref) {
                m_out += known.text;
                return;
            }
        std::string text;
        AppendString(text, JsonSpecial_RefText(uint32_t(ref >> 32), value->v32).c_str());
        m_out += text;
        m_refs.push_back({ref, std::move(text)});
    }

    void Array(RValueArray* array, int32_t depth) {
        m_out += '[';
        if (array) {
            CVisitScope visit(array);
            // The length is read again for every element, as the JSON writer does.
            for (int32_t i = 0; i < array->length; ++i) {
                if (i > 0) m_out += ',';
                Value(array->Item(i), depth + 1);
            }
        }
        m_out += ']';
    }

    bool LeftOut(const char* name, int32_t depth) const {
        if (!m_leftOut || depth != kGridStructDepth) return false;
        for (const std::string& left : *m_leftOut)
            if (left[0] == name[0] && std::strcmp(left.c_str(), name) == 0) return true;
        return false;
    }

    // The members of the object and of its prototypes; the first of a name wins.
    // The ids and names of the structs being written are kept on stacks shared by all of them.
    void Struct(VVObjectBase* object, int32_t depth) {
        CVisitScope visit(object);
        m_out += '{';
        const size_t namesStart = m_names.size();
        for (VVObjectBase* holder = object; holder; holder = holder->prototype) {
            if (!holder->variables) continue;
            // The ids first: a getter may add variables while the members are written.
            const size_t idsStart = m_ids.size();
            for (const auto& entry : *holder->variables)
                if (entry.key != kStaticsMarkerSlot) m_ids.push_back(entry.key);
            for (size_t k = idsStart; k < m_ids.size(); ++k) {
                const int32_t id = m_ids[k];
                RValue* cell = holder->FindOwnVar(id);
                if (!cell || cell->Kind() == VALUE_UNSET) continue;
                if (cell->Kind() == VALUE_OBJECT && cell->pObj &&
                    cell->pObj->kind == OBJECT_KIND_SCRIPTREF)
                    continue;
                const char* name = Variable_GetName(0, id);
                if (!name || LeftOut(name, depth) ||
                    (holder != object && Written(namesStart, name)))
                    continue;
                if (m_names.size() > namesStart) m_out += ',';
                m_names.push_back(name);
                CValue value;
                RValue_GetIndexed(value.Raw(), cell, object, ARRAY_INDEX_NONE, false, false);
                AppendString(m_out, name);
                m_out += ':';
                Value(value.Raw(), depth + 1);
            }
            m_ids.resize(idsStart);
        }
        m_names.resize(namesStart);
        m_out += '}';
    }

    // Only a prototype's member can have the name of one written before.
    bool Written(size_t namesStart, const char* name) const {
        for (size_t k = namesStart; k < m_names.size(); ++k)
            if (std::strcmp(m_names[k], name) == 0) return true;
        return false;
    }

    VVObjectBase* m_self;
    std::string& m_out;
    const std::vector<std::string>* m_leftOut;
    std::vector<CRefText> m_refs;
    std::vector<int32_t> m_ids;
    std::vector<const char*> m_names;
};

} // namespace

void JsonText_Append(VVObjectBase* self, std::string& out, const CValue& value) {
    CWriter(self, out, nullptr).Value(value.Raw(), 0);
}

void JsonText_AppendGrid(VVObjectBase* self, std::string& out, const CValue& grid,
                         const std::vector<std::string>& leftOut) {
    CWriter(self, out, &leftOut).Value(grid.Raw(), 0);
}
