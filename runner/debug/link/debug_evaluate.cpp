// Breakpoint conditions and watches: the tool's compiled expressions bound to this game's
// variables, functions and strings, then run as an interpreter unit of their own.
#include "runner/debug/link/debug_evaluate.h"

#include <cstring>

#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/code/errors/script_exception.h"
#include "runner/code/interpreter/vm_buffer.h"
#include "runner/code/interpreter/vm_context.h"
#include "runner/code/interpreter/vm_debug.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/instances/instance.h"
#include "runner/core/threads/clock.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_names.h"
#include "runner/debug/link/debug_link.h"
#include "runner/debug/link/debug_records.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/window/error_display.h"

namespace {

constexpr uint32_t kSlotBits = 0x07FFFFFF;
// push.ds: a push whose operand is an entry of the evaluation string table.
constexpr uint32_t kPushEvalString = 0xC0070000;
constexpr const char* kUnable = "Unable to evaluate";

CInstance* g_evaluationInstance = nullptr;

VVObjectBase* EvaluationRoot() {
    return g_evaluationInstance;
}

// Self and other of an evaluation while no interpreter frame is paused.
CInstance* EvaluationInstance() {
    if (!g_evaluationInstance) {
        g_evaluationInstance = new CInstance(0.0f, 0.0f, 0, 0, false);
        GC_AddRootSource(EvaluationRoot);
    }
    return g_evaluationInstance;
}

// Writes the word at a byte offset of the code; false when it lies outside.
bool PatchWord(std::vector<uint8_t>& code, int64_t at, uint32_t keep, uint32_t value) {
    if (at < 0 || uint64_t(at) + 4 > code.size()) return false;
    uint32_t word;
    std::memcpy(&word, code.data() + at, 4);
    word = (word & keep) | (value & ~keep);
    std::memcpy(code.data() + at, &word, 4);
    return true;
}

// A relocation's operand follows the instruction word that the offset names.
bool ReadVariables(CDebugReader& in, bool watch, DebugCodeBlob* blob) {
    const uint32_t groups = in.U32();
    if (!in.Fits(groups, 8)) return false;
    for (uint32_t g = 0; g < groups; ++g) {
        const std::string name = in.Text();
        const uint32_t refs = in.U32();
        if (!in.Fits(refs, 8)) return false;
        for (uint32_t r = 0; r < refs; ++r) {
            const int32_t kind = in.S32();
            const uint32_t offset = in.U32();
            const int32_t slot = Variable_FindForKind(name.c_str(), kind);
            // A watch of a name this game does not know cannot run.
            if (slot < 0 && watch) {
                blob->bound = false;
                continue;
            }
            if (!PatchWord(blob->code, int64_t(offset) + 4, ~kSlotBits, uint32_t(slot)))
                blob->bound = false;
        }
    }
    return in.Ok();
}

bool ReadFunctions(CDebugReader& in, DebugCodeBlob* blob) {
    const uint32_t groups = in.U32();
    if (!in.Fits(groups, 8)) return false;
    for (uint32_t g = 0; g < groups; ++g) {
        const std::string name = in.Text();
        const uint32_t refs = in.U32();
        if (!in.Fits(refs, 4)) return false;
        int32_t index = -1;
        Function_Find(name.c_str(), &index);
        for (uint32_t r = 0; r < refs; ++r)
            if (!PatchWord(blob->code, int64_t(in.U32()) + 4, 0, uint32_t(index)))
                blob->bound = false;
    }
    return in.Ok();
}

// The switches an evaluation changes, restored when it ends.
struct SavedRunState {
    bool swallow = g_ErrorSwallow;
    bool seen = g_ErrorSeen;
    bool occurred = Error_GetOccurred();
    int32_t stepMode = g_VMDebug.stepMode;
    bool connected = g_VMDebug.connected;
    bool periodic = g_VMDebug.periodicService;
    int64_t lastUpdate = g_VMDebug.lastUpdate;
    void (*service)() = g_VMDebug.service;
    void (*pause)(VMContext*) = g_VMDebug.pause;
    VMContext* current = g_VMCurrentContext;
    VMEvalStrings strings = g_VMEvalStrings;

    ~SavedRunState() {
        g_ErrorSwallow = swallow;
        g_ErrorSeen = seen;
        Error_SetOccurred(occurred);
        g_VMDebug.stepMode = stepMode;
        g_VMDebug.connected = connected;
        g_VMDebug.periodicService = periodic;
        g_VMDebug.lastUpdate = lastUpdate;
        g_VMDebug.service = service;
        g_VMDebug.pause = pause;
        g_VMCurrentContext = current;
        g_VMEvalStrings = strings;
    }
};

// What ends an evaluation that runs too long; not a script error, so that no handler of the
// expression's code can catch it.
struct EvaluationCut {};

[[noreturn]] void CutEvaluation() {
    throw EvaluationCut{};
}

// Runs the code; false when it raised an error or ran too long.
bool Run(const DebugCodeBlob& blob, VMContext* frame, RValue* result) {
    VVObjectBase* self = frame ? frame->self : EvaluationInstance();
    VVObjectBase* other = frame ? frame->other : self;
    std::vector<const char*> strings;
    for (const std::string& s : blob.strings)
        strings.push_back(s.c_str());
    SavedRunState saved;
    // Errors only mark the evaluation as failed; no step or pause runs inside it (a breakpoint
    // word in the expression's code would wait for the tool inside the link's own read), and it
    // runs as an outermost unit so that a throw cannot reach the paused frame's handlers. The
    // periodic service cuts it once it has run for the service's interval: the link's read it
    // runs in must come back, whatever code the tool sent.
    g_ErrorSwallow = true;
    g_ErrorSeen = false;
    Error_SetOccurred(false);
    g_VMDebug.stepMode = -1;
    g_VMDebug.connected = true;
    g_VMDebug.periodicService = true;
    g_VMDebug.lastUpdate = Clock_Get()->Now();
    g_VMDebug.service = CutEvaluation;
    g_VMDebug.pause = nullptr;
    g_VMCurrentContext = nullptr;
    g_VMEvalStrings = {strings.data(), uint32_t(strings.size())};
    bool failed = false;
    CCode unit(-1, 1);
    unit.name = "watch";
    unit.buffer = new VMBuffer(blob.code.data(), int32_t(blob.code.size()), g_Loader.maxLocals, 0);
    try {
        unit.Execute(self, other, result, frame ? frame->locals : nullptr, 0, nullptr);
    } catch (VVLFCException&) {
        failed = true;
    } catch (const EvaluationCut&) {
        failed = true;
    }
    return !(failed || g_ErrorSeen || Error_GetOccurred());
}

} // namespace

bool Debug_ReadCodeBlob(CDebugReader& in, bool watch, DebugCodeBlob* blob) {
    in.Bytes(in.U32());
    const uint32_t length = in.U32();
    const uint8_t* code = in.Bytes(length);
    if (!in.Ok()) return false;
    blob->code.assign(code, code + length);
    if (!ReadVariables(in, watch, blob) || !ReadFunctions(in, blob)) return false;
    const uint32_t strings = in.U32();
    if (!in.Fits(strings, 4)) return false;
    for (uint32_t s = 0; s < strings; ++s)
        blob->strings.push_back(in.Text());
    const uint32_t pushes = in.U32();
    if (!in.Fits(pushes, 4)) return false;
    for (uint32_t p = 0; p < pushes; ++p)
        if (!PatchWord(blob->code, int64_t(in.U32()) - 4, 0, kPushEvalString)) blob->bound = false;
    return in.Ok();
}

bool Debug_EvaluateCode(const DebugCodeBlob& blob, VMContext* frame, RValue* result) {
    RValue_Free(result);
    RValue_InitUnset(result);
    const bool ok = blob.bound && !blob.code.empty() && Run(blob, frame, result);
    if (!ok) RValue_SetString(result, kUnable);
    return ok;
}

double Debug_EvaluateCondition(const uint8_t* bytes, uint32_t size) {
    CDebugReader in(bytes, size);
    DebugCodeBlob blob;
    RValue result{};
    RValue_InitUnset(&result);
    double value = 0;
    const bool ok = Debug_ReadCodeBlob(in, false, &blob) &&
                    Debug_EvaluateCode(blob, g_VMCurrentContext, &result) &&
                    RValue_NumberOf(&result, &value);
    RValue_Free(&result);
    // A condition that cannot be evaluated breaks.
    if (!ok) Error_SetOccurred(true);
    return value;
}

bool Debug_EvaluateWatches(CDebugReader& in, CDebugWriter& out) {
    const uint32_t n = in.U32();
    // A watch is at least its id and the seven counts of its expression.
    if (!in.Fits(n, 28)) return false;
    out.U32(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t id = in.U32();
        DebugCodeBlob blob;
        if (!Debug_ReadCodeBlob(in, true, &blob)) return false;
        RValue result{};
        RValue_InitUnset(&result);
        Debug_EvaluateCode(blob, g_DebugLink.pausedFrame, &result);
        out.U32(id);
        Debug_WriteValue(out, &result);
        RValue_Free(&result);
    }
    return true;
}

void Debug_ForgetEvaluationInstance() {
    if (!g_evaluationInstance) return;
    GC_RemoveRootSource(EvaluationRoot);
    // Left to the collector, as nothing lists it; deleted at once while it is off.
    if (!GC_IsEnabled()) delete g_evaluationInstance;
    g_evaluationInstance = nullptr;
}
