// Code units bound to the compiled game's code table, the table of units and their dispatch.
#include "runner/code/compiled/code_unit.h"

#include "runner/code/compiled/bytecode_table.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/code/interpreter/vm_buffer.h"
#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/code_link.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Binds numbered pieces of game code to the form that exists for them, a compiled function or the
// data file's bytecode, and runs them. Units are reached in two ways: through a linked list of the
// living units, and through a table whose positions Code_Add gives out. The constructor takes the
// compiled row first and then tries bytecode; units made before the bytecode was loaded get it
// from a later pass over the list.
CCode* g_CodeList = nullptr;
int32_t g_CodeUnitCount = 0;
bool g_CodeExecutionOn = true;

namespace {

CCode** g_table = nullptr;
int32_t g_tableCount = 0;
int32_t g_tableCapacity = 0;

bool HasCompiledCode() {
    return g_CodeLink.codeEntries != nullptr;
}

// The data file's bytecode for a unit number that has no compiled function, or null.
const WadCodeEntry* BytecodeOf(int32_t index) {
    if (index < 0 || size_t(index) >= g_Bytecode.codeEntries.size()) return nullptr;
    // The union is tested through its script member for events too, since only null or not null
    // matters here. A row with a null function counts as not compiled and leaves the bytecode in
    // use.
    const bool compiled = HasCompiledCode() && index < g_CodeLink.codeEntryCount &&
                          g_CodeLink.codeEntries[index].function.script;
    const WadCodeEntry& entry = g_Bytecode.codeEntries[size_t(index)];
    return compiled || entry.length <= 0 ? nullptr : &entry;
}

// The counts are the lengths of the prefixes, so "lfc_Script_a" matches and "lfc_Object_a" does
// not.
bool NamesScript(const char* name) {
    return std::strncmp(name, "lfc_Script", 10) == 0 ||
           std::strncmp(name, "lfc_GlobalScript", 16) == 0;
}

} // namespace

// The mask drops the high bit, so number 0x80000005 gives index 5, and the check against the row
// count needs no lower bound. The old list head goes into next before the body makes this unit the
// new head.
CCode::CCode(int32_t number, int32_t kind)
    : next(g_CodeList), kind(kind), index(number & 0x7FFFFFFF), source(String_Empty()) {
    RValue_InitUnset(&constant);
    if (HasCompiledCode() && index < g_CodeLink.codeEntryCount) {
        entry = &g_CodeLink.codeEntries[index];
        name = entry->name;
        isScript = name && NamesScript(name);
    }
    BindBytecode();
    g_CodeList = this;
    ++g_CodeUnitCount;
}

namespace {

const char* (*g_sourceOf)(int32_t index) = nullptr;

} // namespace

void Code_SetSourceLookup(const char* (*sourceOf)(int32_t index)) {
    g_sourceOf = sourceOf;
}

void CCode::BindBytecode() {
    // A unit that already has a buffer is left alone, so the pass over all units can be repeated
    // without replacing or leaking one.
    if (buffer) return;
    if (const WadCodeEntry* code = BytecodeOf(index)) {
        if (!name) name = code->name;
        // The shift binds tighter than the or: args 2 with flags 1 gives 2 | 8192, which is 8194.
        buffer = new VMBuffer(code->bytecode, code->length, code->locals,
                              code->args | code->flags << 13);
        entryOffset = int32_t(code->sharedOffset);
        // The debug file, when there is one, gives the unit its source text for stepping.
        if (!g_sourceOf) {
            std::fprintf(stderr, "no source lookup is set for code units\n");
            std::abort();
        }
        // A null answer keeps the empty string set by the constructor.
        if (const char* text = g_sourceOf(index)) source = text;
    }
}

void Code_BindBytecodeOfUnits() {
    for (CCode* unit = g_CodeList; unit; unit = unit->next)
        unit->BindBytecode();
}

CCode::~CCode() {
    // Walking the address of each link lets the head and a unit further down be unlinked by the
    // same assignment.
    for (CCode** link = &g_CodeList; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            --g_CodeUnitCount;
            break;
        }
    }
    RValue_Free(&constant);
    delete buffer;
}

int32_t Code_Add(int32_t number, int32_t kind) {
    if (g_tableCount == g_tableCapacity) {
        // The first allocation takes the compiled table's row count and later ones grow by half,
        // so 100 becomes 150.
        int32_t capacity =
            g_tableCapacity == 0 ? g_CodeLink.codeEntryCount : (g_tableCapacity * 3 + 1) / 2;
        // Without compiled rows the first size would be 0; this guarantees room for the entry
        // about to be added.
        capacity = std::max(capacity, g_tableCount + 1);
        g_table = static_cast<CCode**>(
            MM_REALLOC(g_table, sizeof(CCode*) * static_cast<uint64_t>(capacity)));
        g_tableCapacity = capacity;
    }
    const bool exists = HasCompiledCode() || BytecodeOf(number & 0x7FFFFFFF);
    CCode* unit = number != -1 && exists ? new CCode(number, kind) : nullptr;
    // A null unit still takes a position, so positions keep in step with the calls that add them.
    g_table[g_tableCount] = unit;
    return g_tableCount++;
}

// Null stands both for a position outside the table and for an entry that was added without a
// unit.
CCode* Code_Get(int32_t index) {
    return index >= 0 && index < g_tableCount ? g_table[index] : nullptr;
}

bool Code_Execute(VVObjectBase* self, VVObjectBase* other, CCode* unit, RValue* result, int32_t) {
    // With execution off, neither the result nor the error-seen flag is touched.
    if (!g_CodeExecutionOn) return true;
    g_ErrorSeen = false;
    if (!unit) return true;
    if (unit->kind == CODE_KIND_CONSTANT) {
        *result = unit->constant;
    } else if (unit->buffer) {
        // Bytecode is tried before the compiled row because a unit can have both: a row whose
        // function is null still sets entry.
        unit->Execute(self, other, result, nullptr, 0, nullptr);
    } else if (unit->entry && unit->isScript) {
        if (unit->entry->function.script)
            unit->entry->function.script(self, other, result, 0, nullptr);
    } else if (unit->entry) {
        // An event returns no value, so the result cell keeps what the caller put in it.
        if (unit->entry->function.event) unit->entry->function.event(self, other);
    }
    return true;
}

bool Code_ExecuteReportingErrors(VVObjectBase* self, VVObjectBase* other, CCode* unit,
                                 RValue* result, int32_t argc) {
    if (Code_Execute(self, other, unit, result, argc)) return true;
    g_ErrorSeen = false;
    return false;
}

bool Code_ExecuteOrErrorValue(VVObjectBase* self, VVObjectBase* other, CCode* unit, RValue* result,
                              int32_t argc) {
    if (Code_Execute(self, other, unit, result, argc)) return true;
    RValue_SetString(result, "ERROR");
    return false;
}

void* Code_Alloc(int64_t n) {
    return MM_ALLOC(static_cast<uint64_t>(n), false);
}

void Code_Free(void* block) {
    MM_FREE(block);
}

void* Code_ReAlloc(void* block, int64_t n) {
    return MM_REALLOC(block, static_cast<uint64_t>(n));
}
