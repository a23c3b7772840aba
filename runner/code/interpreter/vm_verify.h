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

// The stack each checked instruction starts with, per code word (and the end of the code): its
// top item, each item linking to the one below it. A `with` block's words are type 16.
struct VMStackShapes {
    static constexpr int32_t kUnreached = -2;
    struct Item {
        uint8_t type;
        int32_t below;  // -1 at the bottom
        uint32_t bytes; // stack bytes up to and including this item
    };
    std::vector<int32_t> top; // -1 for an empty stack, kUnreached where no path runs
    std::vector<Item> items;
    bool Reached(uint32_t word) const { return word < top.size() && top[word] != kUnreached; }
};

// Null when every path from the entry (starting with an empty stack) is sound; otherwise the
// fault, as text. `starts` marks the instruction starts (one byte per code word, plus the end).
// The checked hook sites are added to `hooks`; `shapes` gains the stack of every instruction
// some checked path reaches (the first entry's, where entries share an instruction).
const char* VM_VerifyStack(const uint8_t* code, uint32_t length, const uint8_t* starts, uint32_t entry,
                           std::vector<VMHookSite>* hooks, VMStackShapes* shapes);
