// The check of a unit's operand stack before its code first runs: every path from the entry keeps
// the stack's items in step with what each instruction reads, so no handler takes bytes of one
// type for another, pops below its frame or leaves a path with two different stacks.
#pragma once

#include <cstdint>
#include <vector>

// A call of "@@try_hook@@" whose targets were checked: only these may hook a try record.
struct VMHookSite {
    int32_t site;
    int32_t catchTarget;
    int32_t finallyTarget;
};

// Null when every path from the entry (starting with an empty stack) is sound; otherwise the
// fault, as text. `starts` marks the instruction starts (one byte per code word, plus the end).
// The checked hook sites are added to `hooks`; `reached` (one byte per code word) marks the
// instructions some checked path reaches.
const char* VM_VerifyStack(const uint8_t* code, uint32_t length, const uint8_t* starts, uint32_t entry,
                           std::vector<VMHookSite>* hooks, std::vector<uint8_t>* reached);
