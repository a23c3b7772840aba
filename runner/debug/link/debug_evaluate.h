// Expressions the tool compiles for breakpoint conditions and watches: reading one, binding its
// names to this game, and running it on the interpreter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner/debug/link/debug_wire.h"

struct RValue;
struct VMContext;

// One compiled expression, bound to this game.
struct DebugCodeBlob {
    std::vector<uint8_t> code;
    std::vector<std::string> strings;
    // False when a name could not be bound or a reference lies outside the code.
    bool bound = true;
};

// Reads one expression and binds its references. A watch is not bound when a variable name is
// unknown; a condition then reads a variable that does not exist. False when the frame is
// malformed.
bool Debug_ReadCodeBlob(CDebugReader& in, bool watch, DebugCodeBlob* blob);
// Runs the code with the frame's self, other and locals (the evaluation instance and fresh
// locals without a frame); false, with the result the string "Unable to evaluate", when it
// cannot run or raises an error.
bool Debug_EvaluateCode(const DebugCodeBlob& blob, VMContext* frame, RValue* result);
// The breakpoint condition of the running frame: its value as a number; a condition that fails
// sets the error-occurred flag, which breaks.
double Debug_EvaluateCondition(const uint8_t* bytes, uint32_t size);
// Sub-command 10: per watch its id and value; false when the request is malformed.
bool Debug_EvaluateWatches(CDebugReader& in, CDebugWriter& out);
// Frees the evaluation instance (the link closes).
void Debug_ForgetEvaluationInstance();
