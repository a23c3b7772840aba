// Turns readable bytecode text into code entries, with the variable and function records that
// name their uses, so that tests and small games are written as bytecode instead of hex.
//
//   .code fib args=1 locals=0      a code entry; `.script fib` makes it script fib as well
//   loop:                          a label
//     push.v arg.0 / pushi.e 2 / set.i.v lt / bf done
//     call.i fib 1                 a function by name (a FUNC use) or #index, and the count
//     pop.v.v self.count           a variable: scope.name, `[]` takes an index from the stack
//   done: ret.v
//
// An instruction is `mnemonic[.T1[.T2]] [mode=N] operands`; T1 is the first type field (the
// operand's, or the value on top), T2 the second (the value below it, or the target of conv).
// Types: d f i l b v s ds ~ u e; `push.i @label` pushes a label's byte offset; ';' starts a
// comment; `word N...` writes raw words. Scopes: self other all noone global builtin local stacktop
// array argscope arg static, or a number; `stack.name` takes the target from the stack. A
// variable may end in `!` (prepared) and then `^` (its target counts from 100000).
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

namespace datafile {

class DataFileWriter;

struct AssemblyError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What an assembly added: the code rows by entry name.
struct AssemblyResult {
    std::map<std::string, uint32_t> codeRows;
};

// Assembles the text into the writer's code entries, variables, functions, strings and
// scripts. Throws AssemblyError with the line number for text it cannot read.
AssemblyResult Assemble(DataFileWriter& writer, const std::string& text);

} // namespace datafile
