// The interpreter's own try/catch: try records on its frames, the pending exception and the
// unwinder that resumes the interpreter at a catch or finally target.
#pragma once

#include <cstdint>

#include "runner/core/values/rvalue.h"

struct VMContext;

// One active try of an interpreter frame; positions are distances from the top of the block.
struct TryRecord {
    TryRecord* previous;
    VVObjectBase* self;
    VVObjectBase* other;
    int32_t stackPosition;
    int32_t catchTarget;
    int32_t finallyTarget;
    int32_t argc;
    int32_t argsPosition;
    int32_t ownerDepth;
};

// The exception state the loop reads.
struct VMExceptionState {
    RValue pending;
    bool pendingSet = false;
    bool inFlight = false;
    VMContext* catching = nullptr;
    uint8_t* resumeStack = nullptr;
    int32_t resumeArgc = 0;
    RValue* resumeArgs = nullptr;
    int32_t resumeOwnerDepth = 0;
};
extern VMExceptionState g_VMException;

// Whether a frame of any running context carries a try record with a target.
bool VM_HasTryHandler();
// The value becomes the pending exception and the unwinder runs.
void VM_Throw(const RValue* value);
void Exception_Unwind();
// Throws a new ReferenceError with the message.
void JS_ThrowReferenceError(const char* text);
// result: a new error object of that name with argument 0 (read as text) as its message.
void JS_CreateError(const char* name, VVObjectBase* prototype, RValue* result, int32_t argc,
                    RValue* args);
// Frees a frame's try records.
void VM_FreeTryRecords(TryRecord* head);
// Registers debug_get_callstack and the exception built-ins below.
void VM_AddFunctions();
// Registers "@@try_hook@@", "@@try_unhook@@", "@@throw@@", "@@finish_catch@@",
// "@@finish_finally@@" and the assertion built-ins.
void VM_AddExceptionFunctions();
