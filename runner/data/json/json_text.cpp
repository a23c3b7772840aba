// Writing the JSON text of script values: numbers, strings and special texts as json-c writes
// them, structs, arrays and ds containers walked as the json-c document is built.
#include "runner/data/json/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "runner/code/compiled/method_call.h"
#include "runner/code/objects/held_value.h"
#include "runner/code/objects/rvalue_callable.h"
#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/visited_set.h"
#include "runner/core/variables/global_object.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_list.h"
#include "runner/data/ds/ds_map.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/data/ds/ds_pool.h"
#include "runner/data/json/json_convert.h"
#include "runner/data/json/json_special_text.h"
#include "runner/data/json/json_state.h"
#include "runner/data/json/json_walk.h"

namespace {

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

// The key a replacer is handed: a member's or entry's name, else an element's index.
struct CKey {
    const char* name;
    int32_t index;
};

class CWriter {
  public:
    CWriter(std::string& out, bool pretty, const std::vector<std::string>* leftOut)
        : m_out(out), m_pretty(pretty), m_leftOut(leftOut) {}

    void Value(const RValue* value, CKey key, int32_t depth) {
        // Past the bound the writing stops; where errors do not throw the value is cut as null.
        if (depth >= JSON_MAX_DEPTH) {
            Error_Report("JSON nesting deeper than %d levels", JSON_MAX_DEPTH);
            m_out += "null";
            return;
        }
        CHeldValue replaced;
        if (JsonReplacer && RValue_IsCallable(JsonReplacer)) {
            Replace(value, key, replaced.Get());
            value = replaced.Get();
        }
        if (value->kind & (DS_MARK_MAP | DS_MARK_LIST)) {
            Container(value, depth);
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

    // The replacer's result for the key and the value.
    static void Replace(const RValue* value, CKey key, RValue* result) {
        char index[16];
        if (!key.name) std::snprintf(index, sizeof index, "%d", key.index);
        CHeldValue arguments[2];
        RValue_InitString(arguments[0].Get(), key.name ? key.name : index);
        RValue_Copy(arguments[1].Get(), value);
        RValue* pointers[2] = {arguments[0].Get(), arguments[1].Get()};
        Method_Call(g_GlobalObject, g_GlobalObject, result, 2, JsonReplacer, pointers);
    }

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

    // The opening of a container's next member or element at the depth: the comma after the
    // one before, and in pretty text its own line.
    void Next(bool first, int32_t depth) {
        if (!first) m_out += ',';
        if (m_pretty) Line(depth);
    }

    void Line(int32_t depth) {
        m_out += '\n';
        m_out.append(size_t(depth) * 2, ' ');
    }

    // The end of a container at the depth: in pretty text on a line of its own, even when empty.
    void Close(char bracket, int32_t depth) {
        if (m_pretty) Line(depth);
        m_out += bracket;
    }

    void Array(RValueArray* array, int32_t depth) {
        m_out += '[';
        if (array) {
            CVisitScope visit(array);
            // The length is read again for every element: a replacer may shorten the array.
            for (int32_t i = 0; i < array->length; ++i) {
                Next(i == 0, depth + 1);
                Value(array->Item(i), {nullptr, i}, depth + 1);
            }
        }
        Close(']', depth);
    }

    void Member(const char* name, const RValue* value, bool first, int32_t depth) {
        Next(first, depth + 1);
        AppendString(m_out, name);
        m_out += ':';
        Value(value, {name, 0}, depth + 1);
    }

    bool LeftOut(const char* name, int32_t depth) const {
        if (!m_leftOut || depth != kGridStructDepth) return false;
        for (const std::string& left : *m_leftOut)
            if (left[0] == name[0] && std::strcmp(left.c_str(), name) == 0) return true;
        return false;
    }

    void Struct(VVObjectBase* object, int32_t depth) {
        CVisitScope visit(object);
        m_out += '{';
        bool first = true;
        JsonWalk_Members(object, m_stacks, [&](const char* name, const RValue* value) {
            if (LeftOut(name, depth)) return;
            Member(name, value, first, depth);
            first = false;
        });
        Close('}', depth);
    }

    // A nested ds map or list, cut as null when it is gone or being written already.
    void Container(const RValue* value, int32_t depth) {
        DsLock lock;
        const int32_t index = JsonWalk_MarkedIndex(value);
        if (value->kind & DS_MARK_MAP) {
            CDS_Map* map = g_DsMapPool.Get(index);
            if (map && !VisitedSet_Contains(map)) return Map(map, depth);
        } else {
            CDS_List* list = g_DsListPool.Get(index);
            if (list && !VisitedSet_Contains(list)) return List(list, depth);
        }
        m_out += "null";
    }

    void List(CDS_List* list, int32_t depth) {
        CVisitScope visit(list);
        const CJsonEntries entries = JsonWalk_ListEntries(list);
        m_out += '[';
        for (int32_t i = 0; i < entries.count; ++i) {
            Next(i == 0, depth + 1);
            Value(entries.values[size_t(i)].Get(), {nullptr, i}, depth + 1);
        }
        Close(']', depth);
    }

  public:
    // Keys that write as the same text (a number and its digits) make one member: the last
    // value in the first one's place, as in a JSON object.
    void Map(CDS_Map* map, int32_t depth) {
        CVisitScope visit(map);
        const CJsonEntries entries = JsonWalk_MapEntries(map);
        std::unordered_map<std::string, size_t> seen;
        std::vector<std::string> texts;
        std::vector<size_t> order;
        for (int32_t i = 0; i < entries.count; ++i) {
            const std::string& name = entries.keys[size_t(i)];
            std::string text;
            CWriter member(text, m_pretty, nullptr);
            member.Value(entries.values[size_t(i)].Get(), {name.c_str(), 0}, depth + 1);
            const auto [at, added] = seen.emplace(name, order.size());
            if (added) {
                order.push_back(size_t(i));
                texts.push_back(std::move(text));
            } else {
                texts[at->second] = std::move(text);
            }
        }
        m_out += '{';
        for (size_t k = 0; k < order.size(); ++k) {
            Next(k == 0, depth + 1);
            AppendString(m_out, entries.keys[order[k]].c_str());
            m_out += ':';
            m_out += texts[k];
        }
        Close('}', depth);
    }

  private:
    std::string& m_out;
    bool m_pretty;
    const std::vector<std::string>* m_leftOut;
    std::vector<CRefText> m_refs;
    CJsonWalkStacks m_stacks;
};

} // namespace

void JsonText_Append(std::string& out, const RValue* value, bool pretty) {
    CWriter(out, pretty, nullptr).Value(value, {"", 0}, 0);
}

void JsonText_AppendMap(std::string& out, CDS_Map* map, bool pretty) {
    DsLock lock;
    CWriter(out, pretty, nullptr).Map(map, 0);
}

void DsMap_ToJsonText(int32_t mapIndex, char** text) {
    DsLock lock;
    CDS_Map* map = g_DsMapPool.Get(mapIndex);
    if (!map) return;
    std::string written;
    JsonText_AppendMap(written, map);
    MM_FREE(*text);
    *text = String_Duplicate(written.c_str());
}

void JsonText_AppendGrid(std::string& out, const RValue* grid,
                         const std::vector<std::string>& leftOut) {
    CWriter(out, false, &leftOut).Value(grid, {"", 0}, 0);
}
