// The interpreter fuzz target's game and the inputs its seeds are made of.
#include "tests/fuzz/interpreter_game.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "runner/code/builtins/builtin_registry.h"
#include "tools/datafile/assembler.h"
#include "tools/datafile/data_file_writer.h"

namespace {

// A script the fuzzed code can call by index 100000, and names for its variable operands.
constexpr const char* kLibrary = R"(
.code lib args=1
.script lib
  push.v arg.argument0
  pop.v.v self.x
  push.v self.x
  pushi.e 1
  add.i.v
  ret.v
)";

// The text with each `$name` replaced by `#index` of the built-in, and each `%name` by the index
// alone (a number operand).
std::string ResolveBuiltIns(const std::string& body) {
    std::string out;
    // A plain character moves on by one, a marker past its whole name: for a built-in at index 12,
    // $name becomes #12 and %name becomes 12.
    for (size_t at = 0; at < body.size();) {
        if (body[at] != '$' && body[at] != '%') {
            out += body[at++];
            continue;
        }
        size_t end = at + 1;
        while (end < body.size() &&
               (std::isalnum(uint8_t(body[end])) || body[end] == '_' || body[end] == '@'))
            ++end;
        const std::string name = body.substr(at + 1, end - at - 1);
        int32_t index = -1;
        // Looks among the built-ins registered in this process, so they must be registered before
        // a body that names one is resolved.
        if (!Function_Find(name.c_str(), &index)) {
            std::fprintf(stderr, "interpreter seeds: no built-in %s\n", name.c_str());
            std::abort();
        }
        out += (body[at] == '$' ? "#" : "") + std::to_string(index);
        at = end;
    }
    return out;
}

} // namespace

void InterpreterGame_AddStrings(datafile::DataFileWriter& writer) {
    // A new text belongs at the end: inserting one earlier shifts the indexes that existing seeds
    // carry.
    for (const char* text : {"fuzz", "", "a", "1.5", "self", "x"})
        writer.AddString(text);
}

std::vector<uint8_t> InterpreterGame_Build(const std::vector<uint32_t>& words, uint32_t nestedAt) {
    datafile::DataFileWriter writer;
    writer.Header().gameName = "InterpreterFuzz";
    InterpreterGame_AddStrings(writer);
    datafile::CodeEntry main;
    main.name = "main";
    main.locals = 4;
    main.bytecode = words;
    writer.AddCode(main);
    datafile::CodeEntry nested;
    nested.name = "nested";
    nested.locals = 2;
    nested.args = 1;
    nested.sharedWith = 0;
    // Words to bytes: 3 gives 12. The fuzz target builds its template with 1, since a non-zero
    // offset tells this entry's fields from those of main.
    nested.sharedOffset = 4 * nestedAt;
    writer.AddCode(nested);
    // Assembled after both entries, which keeps them code 0 and 1, and before the AddScript below,
    // so that lib is script 0.
    datafile::Assemble(writer, kLibrary);
    writer.AddScript({"nested", 1});
    return writer.Build();
}

std::vector<uint8_t> InterpreterGame_Input(const std::string& body, const std::string& nested) {
    datafile::DataFileWriter writer;
    InterpreterGame_AddStrings(writer);
    datafile::Assemble(writer, ".code main\n" + ResolveBuiltIns(body));
    // The first assembly only measures the body. The second joins the two texts directly, so body
    // must end with a newline, and one byte must hold its length: at most 255 words.
    const size_t nestedAt = writer.Code().back().bytecode.size();
    datafile::Assemble(writer, ".code whole\n" + ResolveBuiltIns(body + nested));
    std::vector<uint8_t> input{uint8_t(nestedAt)};
    // Low byte first: 0x11223344 is stored as 44 33 22 11.
    for (uint32_t word : writer.Code().back().bytecode)
        for (int32_t shift = 0; shift < 32; shift += 8)
            input.push_back(uint8_t(word >> shift));
    return input;
}
