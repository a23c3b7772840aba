// The bytecode listing: one line per instruction with its bytes, mnemonic and operand.
#include "runner/debug/link/bytecode_listing.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/bytecode_table.h"
#include "runner/code/interpreter/vm_buffer.h"
#include "runner/code/interpreter/vm_context.h"
#include "runner/code/interpreter/vm_debug.h"
#include "runner/core/system/console.h"
#include "runner/core/variables/variable_names.h"

namespace {

// Turns code bytes into text, one instruction at a time, and hands each finished line to the
// console. The buffer walk passes a byte offset to the single-instruction printer and continues
// from the offset it returns. A line grows in a string while a separate column counter drives the
// padding that aligns mnemonics and operands. The instruction word decides everything else:
// whether operand bytes follow, how they are read, and which type suffixes the mnemonic gets.
constexpr uint32_t kPushImmediate = 0x84;
constexpr uint32_t kCallImmediate = 0xD9;
// The counter is set to 11 after a prefix of 22 characters, so these are relative positions:
// mnemonics start 25 characters after the first byte digit, and operands 10 after that.
constexpr int32_t kBytesColumn = 11;
constexpr int32_t kMnemonicColumn = 36;
constexpr int32_t kOperandColumn = 46;

struct OpcodeName {
    uint32_t opcode;
    const char* name;
};

constexpr OpcodeName kNames[] = {
    {5, "popv"},     {7, "conv"},     {8, "mul"},       {9, "div"},      {10, "rem"},
    {11, "mod"},     {12, "add"},     {13, "sub"},      {14, "and"},     {15, "or"},
    {16, "xor"},     {17, "neg"},     {18, "not"},      {19, "shl"},     {20, "shr"},
    {21, "set"},     {69, "pop"},     {128, "pushv"},   {132, "push.i"}, {134, "dup"},
    {153, "call"},   {156, "ret"},    {157, "exit"},    {158, "popz"},   {182, "b"},
    {183, "bt"},     {184, "bf"},     {186, "pushenv"}, {187, "popenv"}, {192, "push"},
    {193, "push.l"}, {194, "push.g"}, {195, "push.b"},  {217, "call"},
};

// The break family by sub-operation -1, -2, ...
constexpr const char* kBreakNames[] = {"chkindex",    "pushaf",     "popaf",     "pushac",
                                       "setowner",    "isstaticok", "setstatic", "savearef",
                                       "restorearef", "isnullish",  "pushref"};

constexpr const char* kSuffixes[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds",
                                       ".~", ".u", "",   "",   "",   "",   "",   ".e"};

void Append(std::string* line, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string* line, const char* format, ...) {
    char text[4096];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs, so a longer text is appended cut to 4095
    // characters and a negative result appends nothing.
    if (n > 0) line->append(text, size_t(n) < sizeof text ? size_t(n) : sizeof text - 1);
}

// Adds nothing once the column has reached the target, so long text pushes the rest of the line to
// the right and is not cut. Twelve instruction bytes bring the column to 11 + 24 = 35, which
// leaves one space before the mnemonic.
void PadTo(std::string* line, int32_t* column, int32_t target) {
    while (*column < target) {
        line->push_back(' ');
        ++*column;
    }
}

template <class T> T OperandAt(const uint8_t* operand) {
    // Copied bytewise because an operand follows a four-byte word and need not be aligned for an
    // eight-byte type.
    T v;
    std::memcpy(&v, operand, sizeof v);
    return v;
}

void AppendOperand(std::string* line, uint32_t word, const uint8_t* operand, int32_t p) {
    const uint32_t opcode = VM_Opcode(word);
    // Must be tested first: 0x84 has neither bit 0x40 nor bit 0x20, so the next test would return
    // without printing its value.
    if (opcode == kPushImmediate) {
        Append(line, "%d", VM_Low16(word));
        return;
    }
    if (!(opcode & 0x40)) {
        // The branch distance counts four-byte words from the instruction's own offset: -3 at
        // offset 0x20 prints 0x00000014.
        if (opcode & 0x20) Append(line, "0x%08x", uint32_t(p + VM_BranchOffset(word) * 4));
        return;
    }
    switch (VM_Type1(word)) {
    case VM_DOUBLE:
        Append(line, "%f", OperandAt<double>(operand));
        return;
    case VM_FLOAT:
        Append(line, "%f", double(OperandAt<float>(operand)));
        return;
    case VM_INT: {
        const int32_t v = OperandAt<int32_t>(operand);
        // Only this opcode's integers are tried as registry rows; one that is out of range or has
        // no row prints as a number.
        if (opcode == kCallImmediate && v >= 0 && v < 100000 && Builtin_Row(v))
            Append(line, "%s", Builtin_GetName(Builtin_Row(v)));
        else
            Append(line, "%d", v);
        return;
    }
    case VM_LONG:
        Append(line, "%lld", static_cast<long long>(OperandAt<int64_t>(operand)));
        return;
    case VM_BOOL:
        Append(line, "%s", OperandAt<int32_t>(operand) == 1 ? "true" : "false");
        return;
    case VM_VARIABLE: {
        const uint32_t ref = OperandAt<uint32_t>(operand);
        if (!(ref & VM_VAR_TARGET_IN_WORD)) {
            Append(line, "$unknown$");
            return;
        }
        // The flag moves the scope into the range from 100000 up: low bits of 5 name scope 100005.
        const int32_t scope = VM_Low16(word) + ((ref & VM_VAR_ADD_USER_BASE) ? 100000 : 0);
        Append(line, "$%s$", Variable_GetName(scope, int32_t(ref & VM_VAR_SLOT_MASK)));
        return;
    }
    case VM_STRING: {
        const uint32_t n = OperandAt<uint32_t>(operand);
        // An index at or past the string count is not looked up and prints as a pair of empty
        // quotes.
        const char* text = n < g_Bytecode.stringCount ? Wad_StringAt(n) : nullptr;
        Append(line, "\"%s\"", text ? text : "");
        return;
    }
    case VM_DSTRING: {
        const uint32_t n = OperandAt<uint32_t>(operand);
        Append(line, "\"%s\"", n < g_VMEvalStrings.count ? g_VMEvalStrings.items[n] : "");
        return;
    }
    case VM_IMMEDIATE:
        Append(line, "%d", VM_Low16(word));
        return;
    default:
        return;
    }
}

} // namespace

const char* VM_OpcodeName(uint32_t opcode, uint32_t word) {
    if (opcode == 0xFF) {
        const int32_t sub = VM_Low16(word);
        // Sub-operation -1 takes entry 0 and -11 takes entry 10; the bounds must change along with
        // the table.
        return sub <= -1 && sub >= -11 ? kBreakNames[-sub - 1] : "break";
    }
    for (const OpcodeName& n : kNames)
        if (n.opcode == opcode) return n.name;
    return "unknown";
}

const char* VM_TypeSuffix(uint32_t type) {
    // The mask keeps the index inside the 16 entries for whatever type value is passed.
    return kSuffixes[type & 0xF];
}

int32_t VM_DisassembleInstruction(const uint8_t* code, int32_t size, int32_t p,
                                  tagIConsole* console) {
    if (p < 0 || p + 4 > size) return size;
    const uint32_t word = OperandAt<uint32_t>(code + p);
    const uint32_t opcode = VM_Opcode(word);
    // The operand sizes the interpreter steps by, so that a listing stays in step with it.
    const int32_t operandSize = (opcode & 0x40) ? int32_t(VM_StepOperandSize(VM_Type1(word))) : 0;
    const int32_t end = p + 4 + operandSize;
    // Checked before the byte dump and the operand are read, so an instruction cut off by the end
    // of the code is not read past it.
    if (end > size) return size;
    std::string line;
    Append(&line, "[%08x] %08x : ", uint32_t(reinterpret_cast<uintptr_t>(code + p)), uint32_t(p));
    int32_t column = kBytesColumn;
    for (int32_t i = p; i < end; ++i, column += 2)
        Append(&line, "%02x", code[i]);
    PadTo(&line, &column, kMnemonicColumn);
    const char* name = VM_OpcodeName(opcode, word);
    line.append(name);
    column += int32_t(std::strlen(name));
    // Bits 0x80 and 0x20 choose the suffixes. With 0x80 alone the first type is shown; with
    // neither, both are, so opcode 8 on types 2 and 5 reads mul.i.v; with 0x20 set there is none.
    if ((opcode & 0xA0) == 0x80) {
        line.append(VM_TypeSuffix(VM_Type1(word)));
        column += 2;
    } else if ((opcode & 0xA0) == 0) {
        line.append(VM_TypeSuffix(VM_Type1(word)));
        line.append(VM_TypeSuffix(VM_Type2(word)));
        column += 4;
    }
    PadTo(&line, &column, kOperandColumn);
    AppendOperand(&line, word, code + p + 4, p);
    line.push_back('\n');
    // The line goes through "%s" because string operands may contain percent signs.
    console->Output("%s", line.c_str());
    return end;
}

void VM_DisassembleBuffer(const VMBuffer* buffer, tagIConsole* console) {
    // Ends on a cut-off instruction too, since the printer then returns the length.
    for (int32_t p = 0; p < buffer->length;)
        p = VM_DisassembleInstruction(buffer->code, buffer->length, p, console);
}
