// The interpreter's current run, as the built-ins that act on the running function see it.
// Compiled code runs without one.
#pragma once

class CCode;

// One run of the interpreter: the code unit it executes.
struct VMContext {
    CCode* code;
};

// The innermost running context; null while no bytecode runs.
extern VMContext* g_VMCurrentContext;
