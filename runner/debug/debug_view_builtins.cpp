// The debug-view built-ins (dbg_*) and ref_create: views, sections and controls bound to debug
// references.
#include "runner/debug/debug_view_builtins.h"
#include "runner/core/values/rvalue_to_string.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/objects/rvalue_callable.h"
#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/values/ref_type.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_access.h"
#include "runner/core/variables/variable_names.h"
#include "runner/data/files/load_save.h"
#include "runner/debug/debug_controls.h"
#include "runner/debug/debug_font_requests.h"
#include "runner/debug/debug_refs.h"
#include "runner/run/objects/instance_iterator.h"

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// Turns script calls into debug views, sections and controls. Most control handlers share one
// path: the reference argument is checked and turned into table indices, then one control per
// index is built and handed to DebugViews_AddControl, often with the reference's name as fallback
// label. ref_create makes the references, either from an instance, struct or object or from
// another reference. Views and sections go back to scripts as raw pointers, which the delete and
// exists handlers accept again. A table at the end ties script names to handlers.
constexpr uint32_t kInstanceTag = 0x04000001;
constexpr uint32_t kObjectTag = 0x01000000;

// Only ever goes up, so each callable passed to dbg_button gets a global variable of its own.
int32_t g_buttonCount = 0;

// A reference keeps its tag in the upper 32 bits and its index in the lower 32, which is what v32
// reads: 0x0400000200000005 is debug reference 5.
uint32_t TagOf(const RValue* value) {
    return uint32_t(uint64_t(value->v64) >> 32);
}

bool IsDebugRef(const RValue* value) {
    return value->Kind() == VALUE_REF && TagOf(value) == DEBUG_REF_TAG;
}

// An undefined or unset value counts as omitted, so a script can skip an optional argument in the
// middle and still give a later one.
bool Given(int32_t argc, const RValue* args, int32_t position) {
    return position < argc && args[position].Kind() != VALUE_UNDEFINED &&
           args[position].Kind() != VALUE_UNSET;
}

// The table index a reference value names, with the argument error when it is not a dbgref or
// lies outside the table's size; -1 after the error.
int32_t RefIndex(const RValue* value, int32_t position) {
    int32_t index = -1;
    const uint32_t kind = value->Kind();
    // A plain number is accepted as an index. Undefined, objects and references with another tag
    // leave -1 and so end in the error below.
    if (IsDebugRef(value))
        index = value->v32;
    else if (kind != VALUE_REF && kind != VALUE_UNDEFINED && kind != VALUE_OBJECT)
        index = RValue_ToInt32(value);
    // The limit is the capacity, not the count. With 3 records and a capacity of 8, index 5 passes
    // here without an error, so callers must still compare with the count before they use the
    // record.
    const int32_t size = DebugRef_Capacity();
    if (index < 0 || index >= size) {
        Error_Report("%s argument %d invalid reference to (%s) - requested %d max is %d",
                     Builtin_GetName(g_CurrentBuiltin), position + 1, RefType_Name(DEBUG_REF_TAG),
                     index, size);
        return -1;
    }
    return index;
}

// The references of an argument: one, or one per element of an array. Indices that name no
// record yet are dropped without a report.
std::vector<int32_t> Refs(const RValue* args, int32_t position) {
    std::vector<int32_t> refs;
    auto add = [&](const RValue* value) {
        const int32_t index = RefIndex(value, position);
        if (index >= 0 && index < DebugRef_Count()) refs.push_back(index);
    };
    const RValue* value = &args[position];
    // Each element is checked by itself: a bad one is reported and skipped while the others are
    // kept in order. An empty array gives an empty list, hence no controls.
    if (value->Kind() == VALUE_ARRAY && value->pRefArray) {
        for (int32_t i = 0; i < value->pRefArray->length; ++i)
            add(value->pRefArray->Item(i));
    } else {
        add(value);
    }
    return refs;
}

std::string Text(RValue* args, int32_t argc, int32_t position, const std::string& fallback) {
    return Given(argc, args, position) ? std::string(Arg_GetString(args, position)) : fallback;
}

double Real(RValue* args, int32_t argc, int32_t position, double fallback) {
    return Given(argc, args, position) ? Arg_GetReal(args, position) : fallback;
}

// The index must name an existing record, because the result of DebugRef_At is dereferenced
// unchecked. Callers pass indices from Refs or compare with the count first.
const std::string& NameOf(int32_t ref) {
    return DebugRef_At(ref)->name;
}

void SetPointer(RValue* result, void* pointer) {
    // The old value is released first, because the field writes below would overwrite it without
    // doing so.
    RValue_Free(result);
    result->ptr = pointer;
    result->flags = 0;
    result->kind = VALUE_PTR;
}

// Any other kind of value becomes null. Reads args[0] without a count, so it suits only handlers
// registered with one argument.
void* PointerArg(const RValue* args) {
    return args[0].Kind() == VALUE_PTR ? args[0].ptr : nullptr;
}

void F_dbg_view(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* a) {
    // With a name alone the view is visible and gets -1, -1, 500 and 400 as its four numbers; with
    // no arguments the name is empty too.
    const std::string name = Text(a, argc, 0, "");
    const bool visible = !Given(argc, a, 1) || Arg_GetBool(a, 1);
    SetPointer(r, DBGView_Create(name.c_str(), visible, int32_t(Real(a, argc, 2, -1)),
                                 int32_t(Real(a, argc, 3, -1)), int32_t(Real(a, argc, 4, 500)),
                                 int32_t(Real(a, argc, 5, 400))));
}

void F_dbg_section(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* a) {
    const std::string name = Text(a, argc, 0, "");
    const bool open = !Given(argc, a, 1) || Arg_GetBool(a, 1);
    SetPointer(r, DBGSection_Create(name.c_str(), open));
}

void F_dbg_view_delete(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    DBGView_Delete(static_cast<const DBGView*>(PointerArg(a)));
    Result_SetUndefined(r);
}

void F_dbg_view_exists(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const void* view = PointerArg(a);
    // The null test comes first, so a value that is no pointer gives false without a lookup.
    Result_SetBool(r, view && DBGView_Exists(static_cast<const DBGView*>(view)));
}

void F_dbg_section_delete(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    DBGSection_Delete(static_cast<const DBGSection*>(PointerArg(a)));
    Result_SetUndefined(r);
}

void F_dbg_section_exists(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const void* section = PointerArg(a);
    Result_SetBool(r, section && DBGSection_Exists(static_cast<const DBGSection*>(section)));
}

void F_dbg_same_line(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    DebugViews_AddControl(new DBGSameLine());
    Result_SetUndefined(r);
}

// A callable kept in a new global variable, and a root reference to that variable.
int32_t RefToCallable(const RValue* callable) {
    // The longest int still fits: 8 characters, up to 11 for the number, 2 more and the
    // terminator. The first name made is @@DbgRef0@@.
    char name[32];
    std::snprintf(name, sizeof name, "@@DbgRef%d@@", g_buttonCount++);
    const int32_t slot = Variable_GetIdOrAdd(name);
    // A button holds a reference, not a callable, so the callable is stored where that reference
    // can read it.
    Variable_SetOnObject(g_GlobalObject, slot, ARRAY_INDEX_NONE, callable);
    return DebugRef_Create(name, g_GlobalObject, slot, DEBUG_REF_NO_INDEX);
}

void F_dbg_button(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* a) {
    Result_SetUndefined(r);
    if (argc < 2) return;
    const std::string label = Text(a, argc, 0, "");
    const auto width = int32_t(Real(a, argc, 2, 150));
    const auto height = int32_t(Real(a, argc, 3, 25));
    if (Given(argc, a, 4)) Arg_GetInt32(a, 4);
    std::vector<int32_t> refs;
    const uint32_t kind = a[1].Kind();
    // Debug references are tested before the general kinds, since they are VALUE_REF too and would
    // otherwise be checked as callables. An array goes through Refs, so its elements are taken as
    // references and not as functions. Kinds matched by neither branch, such as a string, leave
    // the list empty and add no button.
    if (IsDebugRef(&a[1]) || (kind == VALUE_ARRAY && a[1].pRefArray)) {
        refs = Refs(a, 1);
    } else if (kind == VALUE_OBJECT || kind == VALUE_REF || kind == VALUE_REAL ||
               kind == VALUE_INT32 || kind == VALUE_INT64) {
        if (!RValue_IsCallable(&a[1])) {
            Error_Report("argument 1 needs to be function");
            return;
        }
        refs.push_back(RefToCallable(&a[1]));
    }
    for (int32_t ref : refs)
        DebugViews_AddControl(new DBGButton(label, ref, width, height));
}

// Controls over the references of argument 0, labelled by argument n or the reference's name.
template <class Make> void ForEachRef(RValue* a, int32_t argc, int32_t labelAt, Make make) {
    // Refs reads the first argument without a count, so a call with no arguments has to stop here.
    // A given label is shared by all the controls; without one each takes the name of its own
    // reference.
    if (argc < 1) return;
    for (int32_t ref : Refs(a, 0))
        DebugViews_AddControl(make(Text(a, argc, labelAt, NameOf(ref)), ref));
}

void F_dbg_checkbox(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* a) {
    Result_SetUndefined(r);
    ForEachRef(a, argc, 1, [](std::string label, int32_t ref) {
        return new DBGCheckBox(std::move(label), ref);
    });
}

void F_dbg_colour(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* a) {
    Result_SetUndefined(r);
    ForEachRef(a, argc, 1,
               [](std::string label, int32_t ref) { return new DBGColour(std::move(label), ref); });
}

void F_dbg_watch(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* a) {
    Result_SetUndefined(r);
    ForEachRef(a, argc, 1,
               [](std::string label, int32_t ref) { return new DBGWatch(std::move(label), ref); });
}

// A font file from the save area, else from the game folder, queued for the overlay's font; a
// file found in neither is ignored.
void F_dbg_add_font_glyphs(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* a) {
    Result_SetUndefined(r);
    if (argc < 1) return;
    const char* name = Arg_GetString(a, 0);
    int32_t size = 0;
    uint8_t* bytes = LoadSave_ReadAreaFile(name, &size);
    if (!bytes) return;
    FontRequest request;
    // The request gets its own copy, so the file buffer can be freed before the request is queued.
    request.bytes.assign(bytes, bytes + size);
    MM_FREE(bytes);
    // Omitted arguments leave the defaults of FontRequest in place.
    if (Given(argc, a, 1)) request.pixelSize = float(Arg_GetReal(a, 1));
    if (Given(argc, a, 2)) request.rangeKind = Arg_GetInt32(a, 2);
    DebugFont_QueueRequest(std::move(request));
}

// Items of a text: split at every comma, spaces kept.
std::vector<std::string> SplitItems(const std::string& text) {
    // Starts with one item, so an empty text yields one empty item and "a,b," yields "a", "b" and
    // an empty third.
    std::vector<std::string> items(1);
    for (char c : text) {
        if (c == ',')
            items.emplace_back();
        else
            items.back() += c;
    }
    return items;
}

void F_dbg_drop_down(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* a) {
    Result_SetUndefined(r);
    if (argc < 2) return;
    // The label is argument 2, but moves to 3 when argument 2 is an array of names.
    int32_t labelAt = 2;
    std::vector<std::string> names;
    const RValueArray* values = nullptr;
    // Two forms are accepted: an array of values, optionally followed by an array of names, or one
    // text with the items separated by commas. Without a names array the values' own text serves
    // as names.
    if (a[1].Kind() == VALUE_ARRAY && a[1].pRefArray) {
        values = a[1].pRefArray;
        const bool namesGiven = argc > 2 && a[2].Kind() == VALUE_ARRAY && a[2].pRefArray;
        // Runs over the values, so names beyond their number are ignored and both lists end up
        // equally long.
        for (int32_t i = 0; i < values->length; ++i) {
            if (!namesGiven)
                names.push_back(RValue_ToText(&values->items[i]));
            else if (i < a[2].pRefArray->length)
                names.push_back(RValue_ToText(a[2].pRefArray->Item(i)));
            else
                names.emplace_back(); // a shorter names array leaves the rest unnamed
        }
        if (namesGiven) labelAt = 3;
    } else {
        names = SplitItems(Arg_GetString(a, 1));
    }
    for (int32_t ref : Refs(a, 0)) {
        auto* control = new DBGDropDown(Text(a, argc, labelAt, NameOf(ref)), ref);
        // Every control gets its own copy of the names, and arrayForm records whether values go
        // with them. In the text form values is null, which also skips the loop below.
        control->names = names;
        control->arrayForm = values != nullptr;
        for (int32_t i = 0; values && i < values->length; ++i)
            control->AddValue(&values->items[i]);
        DebugViews_AddControl(control);
    }
}

// An omitted bound gives the slider 0 to 100.
template <class Slider> void AddSliders(RValue* a, int32_t argc, bool integer) {
    if (argc < 1) return;
    // The label sits between the bounds and the step, as argument 3. An omitted step is passed on
    // as -1.
    double minimum = Real(a, argc, 1, 0);
    double maximum = Real(a, argc, 2, 100);
    double step = Real(a, argc, 4, -1);
    // The integer slider also receives doubles, so the two bounds and the step are made whole
    // here, before any control is built.
    if (integer) {
        minimum = Double_TruncInt32(minimum);
        maximum = Double_TruncInt32(maximum);
        step = Double_TruncInt32(step);
    }
    for (int32_t ref : Refs(a, 0))
        DebugViews_AddControl(
            new Slider(Text(a, argc, 3, NameOf(ref)), ref, minimum, maximum, step));
}

void F_dbg_slider(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* a) {
    Result_SetUndefined(r);
    AddSliders<DBGSlider>(a, argc, false);
}

void F_dbg_slider_int(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* a) {
    Result_SetUndefined(r);
    AddSliders<DBGSliderInt>(a, argc, true);
}

void F_dbg_sprite(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* a) {
    Result_SetUndefined(r);
    if (argc < 2) return;
    const std::vector<int32_t> sprites = Refs(a, 0);
    const std::vector<int32_t> frames = Refs(a, 1);
    const auto width = int32_t(Real(a, argc, 3, -1));
    const auto height = int32_t(Real(a, argc, 4, -1));
    // Sprites and frames are paired by position in the two checked lists and the shorter one ends
    // the loop: 3 sprites with 2 frames make 2 controls. A given label is used for all of them.
    for (size_t i = 0; i < sprites.size() && i < frames.size(); ++i)
        DebugViews_AddControl(new DBGSprite(Text(a, argc, 2, NameOf(sprites[i])), sprites[i],
                                            frames[i], width, height));
}

// A reference shows its value; any other value its text.
template <class T> void AddTexts(RValue* a) {
    auto add = [](const RValue* value) {
        // Only a real debug reference is looked up here. Unlike in Refs, a plain number is not an
        // index: 5 is shown as text.
        if (IsDebugRef(value)) {
            const int32_t ref = RefIndex(value, 0);
            if (ref >= 0 && ref < DebugRef_Count()) DebugViews_AddControl(new T(NameOf(ref), ref));
        } else {
            // The -1 takes the place of a table index, as this text belongs to no reference.
            DebugViews_AddControl(new T(RValue_ToText(value), -1));
        }
    };
    // An array makes one control per element, and references and plain values may be mixed in it.
    if (a[0].Kind() == VALUE_ARRAY && a[0].pRefArray) {
        for (int32_t i = 0; i < a[0].pRefArray->length; ++i)
            add(a[0].pRefArray->Item(i));
    } else {
        add(&a[0]);
    }
}

void F_dbg_text(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    Result_SetUndefined(r);
    AddTexts<DBGText>(a);
}

void F_dbg_text_separator(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    Result_SetUndefined(r);
    AddTexts<DBGTextSeparator>(a);
}

int32_t TextKind(const char* type) {
    // Only the first letter counts, and in lower case: "int" is an integer, "real" and "float" are
    // reals. Everything else is a string, including an empty text, whose first character is the
    // terminator.
    switch (type[0]) {
    case 'd':
    case 'i':
        return DBG_TEXT_INTEGER;
    case 'f':
    case 'g':
    case 'r':
        return DBG_TEXT_REAL;
    default:
        return DBG_TEXT_STRING;
    }
}

void F_dbg_text_input(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* a) {
    Result_SetUndefined(r);
    if (argc < 2) return;
    // The label is required here, unlike for the other controls, and all references of the call
    // share it.
    const std::string label = Arg_GetString(a, 1);
    // The temporary string lives until the end of this statement, long enough for TextKind to read
    // its first letter.
    const int32_t kind = TextKind(Text(a, argc, 2, "s").c_str());
    for (int32_t ref : Refs(a, 0))
        DebugViews_AddControl(new DBGTextInput(label, ref, kind));
}

void SetDebugRef(RValue* result, int32_t index) {
    RValue_Free(result);
    RValue_SetRef(result, DEBUG_REF_TAG, index);
}

// The first instance (or the object itself) argument 0 names.
VVObjectBase* TargetOf(RValue* a, VVObjectBase* self, VVObjectBase* other) {
    // An object value is used directly. A reference or number goes through the iterator as a
    // target id, and only the first match is taken; the caller handles null when there is none.
    if (a[0].Kind() == VALUE_OBJECT) return a[0].pObj;
    int32_t target = 0;
    if (a[0].Kind() == VALUE_REF)
        target = a[0].v32;
    else
        target = Arg_GetInt32(a, 0);
    InstanceIterator it;
    it.Init(target, self, other);
    return it.Current();
}

// Derives a new reference from the one in argument 0, chosen by the kind of argument 1: another
// debug reference supplies the index, a string names a variable, and a number is an element index.
void DeriveFromRef(RValue* r, int32_t argc, RValue* a) {
    const int32_t base = a[0].v32;
    if (argc < 2) {
        // A negative index means no element, so the new reference stands for what the base holds.
        SetDebugRef(r, DebugRef_DeriveWithKey(base, -1));
        return;
    }
    const uint32_t kind = a[1].Kind();
    if (kind == VALUE_REF) {
        if (!IsDebugRef(&a[1])) {
            Error_Report("argument 1 invalid handle, expecting dbgref got %s",
                         RefType_Name(TagOf(&a[1])));
            return;
        }
        SetDebugRef(r, DebugRef_DeriveWithIndex(base, a[1].v32));
    } else if (kind == VALUE_STRING) {
        const int32_t slot = Variable_GetIdOrAdd(Arg_GetString(a, 1));
        // The optional third argument selects an element of the named variable; -1 selects none.
        const int32_t key = argc > 2 ? Arg_GetInt32(a, 2) : -1;
        SetDebugRef(r, DebugRef_DeriveWithTwoKeys(base, slot, key));
    } else {
        const int32_t first = Arg_GetInt32(a, 1);
        // A third argument replaces the second: (ref, 3) uses index 3, while (ref, 3, 7) uses 7.
        SetDebugRef(r, DebugRef_DeriveWithKey(base, argc > 2 ? Arg_GetInt32(a, 2) : first));
    }
}

void F_ref_create(RValue* r, VVObjectBase* self, VVObjectBase* other, int32_t argc, RValue* a) {
    // Set first, so that every early return below leaves undefined as the result.
    Result_SetUndefined(r);
    if (argc < 1) return;
    if (a[0].Kind() == VALUE_REF) {
        const uint32_t tag = TagOf(&a[0]);
        if (tag != DEBUG_REF_TAG && tag != kInstanceTag && tag != kObjectTag) {
            Error_Report("argument 0 invalid handle, expecting dbgref got %s", RefType_Name(tag));
            return;
        }
        // Has to branch off before TargetOf, which would take the table index for the id of an
        // instance.
        if (tag == DEBUG_REF_TAG) {
            DeriveFromRef(r, argc, a);
            return;
        }
    }
    // A target needs the variable: without it there is nothing to refer to.
    VVObjectBase* target = TargetOf(a, self, other);
    if (argc < 2 || !target) {
        Error_Report("Unable to create a ref");
        return;
    }
    std::string name;
    int32_t slot = 0;
    // A string registers the variable name if it is new. A number is taken as the slot itself and
    // its name is looked up; an unknown slot gets an empty name, because a std::string cannot be
    // built from null.
    if (a[1].Kind() == VALUE_STRING) {
        name = Arg_GetString(a, 1);
        slot = Variable_GetIdOrAdd(name.c_str());
    } else {
        slot = Arg_GetInt32(a, 1);
        const char* known = Variable_GetName(0, slot);
        name = known ? known : "";
    }
    // No third argument refers to the whole variable. A debug reference there supplies the array
    // index through its value, while a number fixes the index now.
    if (argc < 3) {
        SetDebugRef(r, DebugRef_Create(name.c_str(), target, slot, DEBUG_REF_NO_INDEX));
    } else if (IsDebugRef(&a[2])) {
        SetDebugRef(r, DebugRef_DeriveNamed(name.c_str(), target, slot, a[2].v32));
    } else {
        SetDebugRef(r, DebugRef_Create(name.c_str(), target, slot, Arg_GetInt32(a, 2)));
    }
}

// N goes to both the adapter and the table entry, so the two argument counts cannot differ.
template <int32_t N, BuiltinHandler H> constexpr BuiltinFunction Row(const char* name) {
    return {name, Builtin_Fixed<N, H>, N};
}

// Handlers listed with -1 check argc themselves. Those made by Row ignore it, and all but
// dbg_same_line read a[0] directly, so their count must not be lowered.
const BuiltinFunction kRows[] = {
    {"ref_create", F_ref_create, -1},
    {"dbg_view", F_dbg_view, -1},
    {"dbg_section", F_dbg_section, -1},
    Row<1, F_dbg_view_delete>("dbg_view_delete"),
    Row<1, F_dbg_view_exists>("dbg_view_exists"),
    Row<1, F_dbg_section_delete>("dbg_section_delete"),
    Row<1, F_dbg_section_exists>("dbg_section_exists"),
    Row<0, F_dbg_same_line>("dbg_same_line"),
    {"dbg_button", F_dbg_button, -1},
    {"dbg_checkbox", F_dbg_checkbox, -1},
    {"dbg_colour", F_dbg_colour, -1},
    {"dbg_color", F_dbg_colour, -1},
    {"dbg_drop_down", F_dbg_drop_down, -1},
    {"dbg_slider", F_dbg_slider, -1},
    {"dbg_slider_int", F_dbg_slider_int, -1},
    {"dbg_sprite", F_dbg_sprite, -1},
    Row<1, F_dbg_text>("dbg_text"),
    Row<1, F_dbg_text_separator>("dbg_text_separator"),
    {"dbg_text_input", F_dbg_text_input, -1},
    {"dbg_watch", F_dbg_watch, -1},
    {"dbg_add_font_glyphs", F_dbg_add_font_glyphs, -1},
};

} // namespace

// The table has static storage, so its entries outlive this call.
void DebugViewBuiltins_AddRows() {
    Function_AddRows(kRows);
}
