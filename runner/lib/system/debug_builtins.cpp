// The debug and collector built-ins: debug messages, the overlay switches, the diagnostic
// commands of debug_event, and the collector's controls and statistics.
#include "runner/lib/system/debug_builtins.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/interpreter/vm_context.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_stats.h"
#include "runner/core/instances/instance.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/memory/memory_usage.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/system/console.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_to_string.h"
#include "runner/core/values/script_array.h"
#include "runner/core/variables/variable_access.h"
#include "runner/core/variables/variable_names.h"
#include "runner/debug/debugger_link.h"
#include "runner/lib/assets/resource_counts.h"
#include "runner/lib/strings/string_builder.h"
#include "runner/lib/strings/string_format.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/room.h"

namespace {

// These bits are used in both the flags and the windows word of the overlay state.
constexpr uint32_t kOverlayOpen = 0x40000000;
constexpr uint32_t kOverlayMain = 0x2;
constexpr uint32_t kOverlayLog = 0x4;
constexpr size_t kPrintPiece = 1023;

// A reference, not a copy: the handlers below change the very state that DebugOverlay_State
// returns.
DebugOverlayState& g_overlay = DebugOverlay_State();

// While the header's first byte is 0, messages also go to the external debugger.
bool QueuesForDebugger() {
    // The pointer is tested before the byte is read, so with no header nothing is queued.
    return g_GameHeader.header && g_GameHeader.header[0] == 0;
}

// The text is always passed as the value of "%s", so a percent sign in a message is not taken for
// a format.
void PrintDebugText(const std::string& text) {
    if (text.size() <= 1024) {
        StartupConsole->Output("%s\n", text.c_str());
    } else {
        // Subtracting 1 keeps the last piece from being empty: 2046 bytes give one full piece and
        // a last one of 1023, and 2500 give two full ones and 454. Only the last piece ends the
        // line, so the output still reads as one message.
        const size_t pieces = (text.size() - 1) / kPrintPiece;
        for (size_t i = 0; i < pieces; ++i)
            StartupConsole->Output("%s", text.substr(i * kPrintPiece, kPrintPiece).c_str());
        StartupConsole->Output("%s\n", text.substr(pieces * kPrintPiece).c_str());
    }
    // The debugger gets the whole text in one message, however the console output was divided.
    if (QueuesForDebugger()) Debug_QueueMessage(1, "%s", text.c_str());
}

// The pointers refer to the strings in texts, which must not be changed until the formatting is
// done.
std::string FormatTexts(const char* format, const std::vector<std::string>& texts) {
    std::vector<const char*> pointers;
    for (const std::string& t : texts)
        pointers.push_back(t.c_str());
    CStringBuilder out;
    String_FormatPlaceholders(out, format, int32_t(pointers.size()), pointers.data());
    return std::string(out.Data(), out.Size());
}

// A string followed by more arguments is a format for them. Otherwise only the first argument is
// printed, and when it is not a string any further ones are ignored.
void F_show_debug_message(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* a) {
    Result_SetUndefined(r);
    if (argc < 1) return;
    if (a[0].Kind() == VALUE_STRING && argc > 1) {
        std::vector<std::string> texts;
        for (int32_t i = 1; i < argc; ++i)
            texts.push_back(Arg_GetString(a, i));
        PrintDebugText(FormatTexts(Arg_GetString(a, 0), texts));
        return;
    }
    PrintDebugText(RValue_ToText(&a[0]));
}

// Like show_debug_message, but the values come from an array and each is converted with
// RValue_ToText. An empty array prints the format unchanged.
void F_show_debug_message_ext(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    Result_SetUndefined(r);
    if (a[0].Kind() != VALUE_STRING) {
        Error_Report("string_build_ext :: argument 0 is not a string");
        return;
    }
    // A null array pointer is reported like a wrong kind, so the loop below can use the pointer
    // freely.
    if (a[1].Kind() != VALUE_ARRAY || !a[1].pRefArray) {
        Error_Report("string_build_ext :: argument 1 is not an array");
        return;
    }
    std::vector<std::string> texts;
    RValueArray* array = a[1].pRefArray;
    for (int32_t i = 0; i < array->length; ++i)
        texts.push_back(RValue_ToText(array->Item(i)));
    PrintDebugText(FormatTexts(Arg_GetString(a, 0), texts));
}

// The first argument opens or closes the overlay, and the optional ones set the main window, scale
// and alpha. An optional argument that is undefined leaves its setting alone, so a later one can
// be given by itself.
void F_show_debug_overlay(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* a) {
    Result_SetUndefined(r);
    if (argc < 1) return;
    if (Arg_GetBool(a, 0)) {
        g_overlay.flags |= kOverlayOpen | kOverlayMain;
        g_overlay.windows |= kOverlayOpen | kOverlayMain;
    } else {
        // Only the open bit is cleared; the main and log bits and the windows word keep their
        // values for the next opening.
        g_overlay.flags &= ~kOverlayOpen;
    }
    // This runs after the first argument, so (true, false) opens the overlay and then takes the
    // main window's bit out of windows again.
    if (argc >= 2 && a[1].Kind() != VALUE_UNDEFINED) {
        if (Arg_GetBool(a, 1))
            g_overlay.windows |= kOverlayOpen | kOverlayMain;
        else
            g_overlay.windows &= ~kOverlayMain;
    }
    // Values out of range are brought to the nearest limit: a scale of 10 becomes 4, and one of
    // 0.1 becomes 0.5.
    if (argc >= 3 && a[2].Kind() != VALUE_UNDEFINED)
        g_overlay.scale = std::clamp(Arg_GetReal(a, 2), 0.5, 4.0);
    if (argc >= 4 && a[3].Kind() != VALUE_UNDEFINED)
        g_overlay.alpha = std::clamp(Arg_GetReal(a, 3), 0.0, 1.0);
}

void F_is_debug_overlay_open(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetBool(r, (g_overlay.flags & kOverlayOpen) != 0);
}

// Switching the log off clears the open bit too, so is_debug_overlay_open then gives false even if
// show_debug_overlay had opened the overlay. The windows word is not touched.
void F_show_debug_log(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    if (Arg_GetBool(a, 0))
        g_overlay.flags |= kOverlayOpen | kOverlayLog;
    else
        g_overlay.flags &= ~(kOverlayOpen | kOverlayLog);
    Result_SetUndefined(r);
}

// Adds a member to a struct.
template <class Set> void Member(VVObjectBase* object, const char* name, Set set) {
    // The callback only fills this local value; storing it under the name's id and freeing it are
    // done here for all callers.
    RValue value{};
    set(&value);
    Variable_SetOnObject(object, Variable_GetIdOrAdd(name), ARRAY_INDEX_NONE, &value);
    RValue_Free(&value);
}

// An int64 member keeps byte counts and times exact, where a real would round whole numbers beyond
// 2^53.
void Int64Member(VVObjectBase* object, const char* name, int64_t number) {
    Member(object, name, [number](RValue* v) {
        v->v64 = number;
        v->kind = VALUE_INT64;
    });
}

void RealMember(VVObjectBase* object, const char* name, double number) {
    Member(object, name, [number](RValue* v) {
        v->val = number;
        v->kind = VALUE_REAL;
    });
}

// A figure of 0 gets no member in the struct, so a script must expect it to be absent; the printed
// lines show all three figures in any case.
void DumpMemory(VVObjectBase* out, bool silent) {
    int64_t used = 0, freeBytes = 0, peak = 0;
    Memory_GetUsage(used, freeBytes, peak);
    if (used) Int64Member(out, "totalUsed", used);
    if (freeBytes) Int64Member(out, "free", freeBytes);
    if (peak) Int64Member(out, "peakUsage", peak);
    if (silent) return;
    // Each format takes the number three times, as decimal, hexadecimal and megabytes: 1572864
    // prints as 1572864, 0x00180000 and 1.50MB.
    auto line = [](const char* format, int64_t n) {
        StartupConsole->Output(format, static_cast<long long>(n), static_cast<long long>(n),
                               double(n) / (1024.0 * 1024.0));
    };
    line("Total memory used = %lld (0x%08llx) bytes %.2fMB\n", used);
    line("Free memory = %lld (0x%08llx) bytes %.2fMB\n", freeBytes);
    line("Peak memory used = %lld (0x%08llx) bytes %.2fMB\n", peak);
}

// The number printed is the place in the room's active list, counted from 0, and not an instance
// id. With no current room nothing is printed.
void DumpInstances() {
    if (!Run_CurrentRoom) return;
    int32_t n = 0;
    for (CInstance* i = Run_CurrentRoom->active.first; i; i = i->nextInRoom, ++n) {
        const char* name = Object_GetName(i->object_index);
        if (name)
            RunnerConsole->Output("Instance %d of type %s\n", n, name);
        else
            RunnerConsole->Output("Instance %d of unknown type \n", n);
    }
}

// The process's private bytes: its resident pages not shared with others; -1 when unknown.
int64_t PrivateBytes() {
    // The first three numbers of statm are counts of pages: total, resident and shared.
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) return -1;
    long long size = 0, resident = 0, shared = 0;
    const int got = std::fscanf(file, "%lld %lld %lld", &size, &resident, &shared);
    std::fclose(file);
    if (got != 3) return -1;
    // With 5000 resident and 1200 shared pages of 4096 bytes this gives 3800 * 4096 = 15564800.
    return (resident - shared) * int64_t(sysconf(_SC_PAGESIZE));
}

// The struct is made before anything else, so the result is a struct even with no arguments or an
// unknown command. DumpMemory, ResourceCounts and GetUsedMem are the commands that are handed it.
void F_debug_event(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* a) {
    VVObjectBase* out = Struct_CreateValue(r);
    if (argc < 1) return;
    const std::string command = Arg_GetString(a, 0);
    // The silent flag is read only when there are exactly two arguments.
    const bool silent = argc == 2 && Arg_GetBool(a, 1);
    // Only the first n characters are compared, and case matters. With n = 6, a command that
    // begins with "DumpMe" selects DumpMemory; a command shorter than n does not match. Two names
    // with a common start need an n that reaches past it, as VMTraceOn and VMTraceOff have.
    auto is = [&command](const char* prefix, size_t n) {
        return command.compare(0, n, prefix, n) == 0;
    };
    if (is("DumpMemory", 6)) {
        DumpMemory(out, silent);
    } else if (is("CrashNow", 8)) {
        // This ends the process at once, so the message to the debugger below is not queued for
        // this command.
        std::abort();
    } else if (is("gg_callback", 11) || is("glDebug", 7)) {
    } else if (is("VMTraceOn", 9)) {
        g_RunnerSettings.vmTrace = true;
    } else if (is("VMTraceOff", 10)) {
        g_RunnerSettings.vmTrace = false;
    } else if (is("VMBadRefsIgnore", 15)) {
        g_VMBadRefsIgnored = true;
    } else if (is("VMBadRefsCrash", 14)) {
        g_VMBadRefsIgnored = false;
    } else if (is("MultithreadGCOn", 15)) {
        GC_SetMultithreaded(true);
    } else if (is("MultithreadGCOff", 15)) {
        GC_SetMultithreaded(false);
    } else if (is("OutputDebugOn", 13)) {
        g_RunnerSettings.outputDebugString = true;
    } else if (is("OutputDebugOff", 14)) {
        g_RunnerSettings.outputDebugString = false;
    } else if (is("BreakOnError", 12)) {
        g_RunnerSettings.breakOnError = true;
    } else if (is("ResourceCounts", 14)) {
        ResourceCounts_Report(out, silent);
    } else if (is("DumpInstances", 10)) {
        DumpInstances();
    } else if (is("GetUsedMem", 10)) {
        // The -1 of PrivateBytes is stored as it is, so a script sees -1 when the figure could not
        // be read.
        Int64Member(out, "usedMem", PrivateBytes());
    }
    // The command is queued whether or not a branch above recognised it.
    if (QueuesForDebugger()) Debug_QueueMessage(1, "%s", command.c_str());
}

void F_gc_collect(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    GC_RequestCollection(3);
    Result_SetUndefined(r);
}

void F_gc_enable(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    GC_SetEnabled(Arg_GetBool(a, 0));
    Result_SetUndefined(r);
}

// The answer is a real, 1 or 0, and not a bool.
void F_gc_is_enabled(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(r, GC_IsEnabled() ? 1 : 0);
}

// The statistics are copied once at the start, so all members describe the same moment.
void F_gc_get_stats(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    const GCStats stats = GC_GetStats();
    VVObjectBase* out = Struct_CreateValue(r);
    RealMember(out, "objects_touched", stats.objectsTouched);
    RealMember(out, "objects_collected", stats.objectsCollected);
    // The kinds differ on purpose of the helpers: this time is stored as an int64, while
    // collection_time is a real.
    Int64Member(out, "traversal_time", stats.traversalTime);
    RealMember(out, "collection_time", stats.collectionTime);
    RealMember(out, "gc_frame", stats.gcFrame);
    RealMember(out, "generation_collected", stats.generationCollected);
    RealMember(out, "num_generations", stats.numGenerations);
    Member(out, "num_objects_in_generation", [&stats](RValue* v) {
        RValueArray* array = Array_MakeNew(v);
        // The length is set before the elements are written, so Item has places to return. It must
        // stay equal to the loop's bound, and neither may exceed the size of
        // numObjectsInGeneration.
        Array_SetLength(array, 5);
        for (int32_t i = 0; i < 5; ++i) {
            RValue* item = array->Item(i);
            item->val = stats.numObjectsInGeneration[i];
            item->flags = 0;
            item->kind = VALUE_REAL;
        }
    });
}

void F_gc_target_frame_time(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    GC_SetTargetFrameTime(Arg_GetInt64(a, 0));
    Result_SetUndefined(r);
}

// The value is written into the result by hand as an int64, so whatever the result held is freed
// first; freeing it later would act on the new value.
void F_gc_get_target_frame_time(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    RValue_Free(r);
    r->v64 = GC_GetTargetFrameTime();
    r->flags = 0;
    r->kind = VALUE_INT64;
}

// N goes both to the wrapper and into the row, so the two counts cannot drift apart.
template <int32_t N, BuiltinHandler H> constexpr BuiltinFunction Row(const char* name) {
    return {name, Builtin_Fixed<N, H>, N};
}

// The rows written out with -1 are those whose handlers take a varying number of arguments and
// test argc themselves.
const BuiltinFunction kDebugRows[] = {
    {"show_debug_message", F_show_debug_message, -1},
    Row<2, F_show_debug_message_ext>("show_debug_message_ext"),
    {"show_debug_overlay", F_show_debug_overlay, -1},
    Row<0, F_is_debug_overlay_open>("is_debug_overlay_open"),
    Row<1, F_show_debug_log>("show_debug_log"),
    {"debug_event", F_debug_event, -1},
};

// The collector rows have a table of their own, so they can be added separately from the debug
// rows.
const BuiltinFunction kCollectorRows[] = {
    Row<0, F_gc_collect>("gc_collect"),
    Row<1, F_gc_enable>("gc_enable"),
    Row<0, F_gc_is_enabled>("gc_is_enabled"),
    Row<0, F_gc_get_stats>("gc_get_stats"),
    Row<1, F_gc_target_frame_time>("gc_target_frame_time"),
    {"gc_get_target_frame_time", F_gc_get_target_frame_time, 1},
};

} // namespace

void DebugBuiltins_AddRows() {
    Function_AddRows(kDebugRows);
}

void CollectorBuiltins_AddRows() {
    Function_AddRows(kCollectorRows);
}
