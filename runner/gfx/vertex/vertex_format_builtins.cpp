// The vertex format built-ins: building a format element by element, deleting it and
// describing it.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/errors/error.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/gfx/vertex/vertex_buffer.h"
#include "runner/gfx/vertex/vertex_builtin_args.h"
#include "runner/gfx/vertex/vertex_builtins.h"
#include "runner/gfx/vertex/vertex_format.h"

namespace {

// Builds one vertex format at a time from script calls, through a pointer shared by all the
// handlers. Begin allocates the format, the add calls append elements to it in call order, and end
// hands it to the format table and returns a reference to its id. Deleting and describing work by
// id on finished formats only, so they don't reach the one being built. A format left open blocks
// the next begin until it is ended or abandoned.
VertexFormat* g_building = nullptr;
// The bit the next element gets: 1, 2, 4 and so on. It is 0 both when no format is open and when
// the open one is full.
uint32_t g_nextBit = 0;

// Adds an element to the format being built, or raises the built-in's texts.
void AddElement(const char* name, int32_t type, int32_t usage) {
    // Tested before the bit, which is also 0 when nothing is open; the other order would report
    // too many elements instead of a missing begin.
    if (!g_building) {
        Error_Report("%s(): haven't started a new format.", name);
        return;
    }
    if (g_nextBit == 0) {
        Error_Report("%s(): Too many elements", name);
        return;
    }
    g_building->AddElement(type, usage, g_nextBit);
    // After the 32nd element the top bit is shifted out and this becomes 0, which makes the next
    // add fail.
    g_nextBit <<= 1;
}

void F_FormatBegin(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue*) {
    // The result stays -1 on success too; the script gets its reference from vertex_format_end.
    RealResult(result, -1);
    if (argc != 0) {
        Error_Report("vertex_format_begin(): Illegal argument count");
        return;
    }
    if (g_building) {
        Error_Report(
            "vertex_format_begin(): Can't start a new format, still creating another one.");
        return;
    }
    g_building = new VertexFormat();
    g_nextBit = 1;
}

void F_FormatDelete(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    VertexFormat_Delete(Arg_GetUInt32(args, 0));
}

void F_FormatEnd(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    if (!g_building) {
        Error_Report("vertex_format_end(): Can't end format, you haven't started one yet.");
        return;
    }
    const uint32_t id = VertexFormat_Finish(g_building);
    // The table owns the format now, so the pointer is dropped without a delete. A format with no
    // elements is accepted as well and ends with stride 0.
    g_building = nullptr;
    g_nextBit = 0;
    VertexResult_Ref(result, REF_TAG_VERTEX_FORMAT, int32_t(id));
}

void F_AddPosition(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    AddElement("vertex_format_add_position", VERTEX_TYPE_FLOAT2, VERTEX_USAGE_ID_POSITION);
}

void F_AddPosition3D(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    AddElement("vertex_format_add_position_3d", VERTEX_TYPE_FLOAT3, VERTEX_USAGE_ID_POSITION);
}

void F_AddColour(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    AddElement("vertex_format_add_colour", VERTEX_TYPE_COLOUR, VERTEX_USAGE_ID_COLOUR);
}

void F_AddNormal(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    AddElement("vertex_format_add_normal", VERTEX_TYPE_FLOAT3, VERTEX_USAGE_ID_NORMAL);
}

void F_AddTexcoord(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    AddElement("vertex_format_add_textcoord", VERTEX_TYPE_FLOAT2, VERTEX_USAGE_ID_TEXCOORD);
}

void F_AddCustom(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t type = Arg_GetInt32(args, 0);
    int32_t usage = Arg_GetInt32(args, 1);
    if (type < 1 || type > 6) {
        Error_Report("vertex_format_add_custom(): illegal types");
        return;
    }
    // The upper limit also keeps each usage a distinct bit in the format's 32-bit usageMask.
    if (usage < 1 || usage > 14) {
        Error_Report("vertex_format_add_custom(): illegal usage");
        return;
    }
    // Usages 5 and 6 are stored as texcoords, so they share the texcoord numbering: a texcoord
    // followed by usage 5 gets semantic indexes 0 and 1. vertex_format_get_info reports them as 4.
    if (usage == 5 || usage == 6) usage = VERTEX_USAGE_ID_TEXCOORD;
    // No format to add to, or 32 elements already: refused like the other add built-ins.
    AddElement("vertex_format_add_custom", type, usage);
}

// Enumerable, writable, configurable.
constexpr uint32_t kMemberAttributes = 7;

// The struct is created inside the given value, and the returned pointer is only for filling in
// its members.
VVObjectBase* NewStruct(RValue* value) {
    VVObjectBase* object = Struct_CreateValue(value);
    Struct_InitObject(value);
    return object;
}

void SetMember(VVObjectBase* object, const char* name, double number) {
    RValue v{};
    v.val = number;
    v.kind = VALUE_REAL;
    object->AddRValue(name, &v, kMemberAttributes);
}

void F_FormatGetInfo(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const VertexFormat* format = VertexFormat_Find(Arg_GetUInt32(args, 0));
    // For an unknown id the result is left as the caller passed it, with no error raised.
    if (!format) return;
    VVObjectBase* info = NewStruct(result);
    SetMember(info, "stride", format->stride);
    SetMember(info, "num_elements", double(format->elements.size()));
    // A format without elements reports the number 0 here rather than an empty array.
    RValue elements{};
    elements.kind = VALUE_REAL;
    if (!format->elements.empty()) {
        RValueArray* array = ArrayResult_Make(&elements, int32_t(format->elements.size()));
        for (size_t i = 0; i < format->elements.size(); ++i) {
            const VertexElement& e = format->elements[i];
            // A fresh value for each element, so every array entry gets a struct of its own.
            RValue cell{};
            cell.kind = VALUE_UNDEFINED;
            VVObjectBase* element = NewStruct(&cell);
            SetMember(element, "usage", e.usage);
            SetMember(element, "type", e.type);
            SetMember(element, "size", VertexElementType_Size(e.type));
            SetMember(element, "offset", e.offset);
            ArrayResult_Store(array, int32_t(i), &cell);
            RValue_Free(&cell);
        }
    }
    info->AddRValue("elements", &elements, kMemberAttributes);
    RValue_Free(&elements);
}

// Both spellings of colour and of texcoord share one handler, so an error names the first spelling
// whichever one the script called.
const BuiltinFunction kFormatFunctions[] = {
    {"vertex_format_begin", F_FormatBegin, 0},
    {"vertex_format_delete", F_FormatDelete, 1},
    {"vertex_format_end", F_FormatEnd, 0},
    {"vertex_format_add_position", F_AddPosition, 0},
    {"vertex_format_add_position_3d", F_AddPosition3D, 0},
    {"vertex_format_add_colour", F_AddColour, 0},
    {"vertex_format_add_color", F_AddColour, 0},
    {"vertex_format_add_normal", F_AddNormal, 0},
    {"vertex_format_add_textcoord", F_AddTexcoord, 0},
    {"vertex_format_add_texcoord", F_AddTexcoord, 0},
    {"vertex_format_add_custom", F_AddCustom, 2},
    {"vertex_format_get_info", F_FormatGetInfo, 1},
};

} // namespace

void VertexFormat_RegisterFunctions() {
    Function_AddRows(kFormatFunctions);
}

void VertexFormat_AbandonBuilding() {
    // An open format isn't in the table yet, so VertexFormat_FreeAll would not free it. With none
    // open this deletes null, which does nothing.
    delete g_building;
    g_building = nullptr;
    g_nextBit = 0;
}
