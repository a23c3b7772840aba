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

// The stack each checked instruction starts with: its items' types from the bottom (a `with`
// block's words are type 16), per code word.
struct VMStackShapes {
    std::vector<int32_t> start; // where the word's types begin in `types`; -1 where no path runs
    std::vector<int32_t> count;
    std::vector<uint8_t> types;
    bool Reached(uint32_t word) const { return word < start.size() && start[word] >= 0; }
};

// Null when every path from the entry (starting with an empty stack) is sound; otherwise the
// fault, as text. `starts` marks the instruction starts (one byte per code word, plus the end).
// The checked hook sites are added to `hooks`; `shapes` gains the stack of every instruction
// some checked path reaches (the first entry's, where entries share an instruction).
const char* VM_VerifyStack(const uint8_t* code, uint32_t length, const uint8_t* starts, uint32_t entry,
                           std::vector<VMHookSite>* hooks, VMStackShapes* shapes);
