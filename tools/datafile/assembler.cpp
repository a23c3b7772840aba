// The bytecode assembler: two passes over each code entry (labels, then words), collecting the
// uses of variable and function names into the writer's records.
#include "tools/datafile/assembler.h"

#include <cctype>
#include <cstring>
#include <sstream>
#include <vector>

#include "tools/datafile/data_file_writer.h"

namespace datafile {

namespace {

// Turns assembly text into code entries for a data file. Run reads the text once to split lines,
// open entries and fix each instruction's byte offset, which gives the labels their places; only
// then does it encode, so a branch may name a label further down. Encoding also notes where each
// variable and function is used, and those records go to the writer after the last entry. Size and
// Encode must agree on the length of an instruction, or every later label in the entry is off.
// Errors leave as AssemblyError with the number of the line at fault.
constexpr uint32_t kOperandBit = 0x40;
constexpr uint32_t kBranchBit = 0x20;
// These flags fill the top bits of a variable's operand word; the low 27 bits are left for a
// number.
constexpr uint32_t kVarNoIndex = 1u << 31;
constexpr uint32_t kVarTargetInWord = 1u << 29;
constexpr uint32_t kVarPrepare = 1u << 28;
constexpr uint32_t kVarAddUserBase = 1u << 30;
// The low half of the pushref instruction: -11 as 16 bits, the same number as its row in
// kBreakOps.
constexpr uint32_t kPushRefWord = 0xFFF5;

struct Mnemonic {
    const char* name;
    uint8_t opcode;
};

// Whether an operand word follows is read from the opcode's bits, not stored here. push (0xC0) has
// the operand bit; pushi (0x84) has not, so its number sits in the instruction itself.
constexpr Mnemonic kMnemonics[] = {
    {"push", 0xC0},   {"pushv", 0x80},   {"pushl", 0xC1}, {"pushg", 0xC2}, {"pushb", 0xC3},
    {"pushi", 0x84},  {"pop", 0x45},     {"popv", 0x05},  {"dup", 0x86},   {"conv", 0x07},
    {"mul", 0x08},    {"div", 0x09},     {"rem", 0x0A},   {"mod", 0x0B},   {"add", 0x0C},
    {"sub", 0x0D},    {"and", 0x0E},     {"or", 0x0F},    {"xor", 0x10},   {"neg", 0x11},
    {"not", 0x12},    {"shl", 0x13},     {"shr", 0x14},   {"set", 0x15},   {"b", 0xB6},
    {"bt", 0xB7},     {"bf", 0xB8},      {"call", 0xD9},  {"callv", 0x99}, {"pushenv", 0xBA},
    {"popenv", 0xBB}, {"ret", 0x9C},     {"exit", 0x9D},  {"popz", 0x9E},
};

struct BreakOp {
    const char* name;
    int16_t sub;
};

// The number goes into the low 16 bits as two's complement: setowner, -5, becomes 0xFF0FFFFB.
constexpr BreakOp kBreakOps[] = {
    {"breakpoint", 0},   {"chkindex", -1},   {"pushaf", -2},    {"popaf", -3},
    {"pushac", -4},      {"setowner", -5},   {"isstaticok", -6}, {"setstatic", -7},
    {"savearef", -8},    {"restorearef", -9}, {"isnullish", -10}, {"pushref", -11},
};

struct NamedNumber {
    const char* name;
    int32_t value;
};

// Codes of the type suffixes. The first suffix goes into bits 16 to 19 and the second into bits 20
// to 23, so add.i.v is 0x0C520000.
constexpr NamedNumber kTypes[] = {{"d", 0}, {"f", 1}, {"i", 2}, {"l", 3},  {"b", 4}, {"v", 5},
                                  {"s", 6}, {"ds", 7}, {"~", 8}, {"u", 9}, {"e", 15}};

// A scope ends up in the low 16 bits of the instruction, self being 0xFFFF. Encode takes a plain
// number for a scope that is not listed.
constexpr NamedNumber kScopes[] = {
    {"self", -1},      {"other", -2}, {"all", -3},       {"noone", -4},  {"global", -5},
    {"builtin", -6},   {"local", -7}, {"unprefixed", -8}, {"stacktop", -9}, {"array", -10},
    {"argscope", -13}, {"arg", -15},  {"static", -16},   {"stack", 0},
};

constexpr NamedNumber kComparisons[] = {{"lt", 1},   {"le", 2},   {"eq", 3},   {"ne", 4},
                                        {"ge", 5},   {"gt", 6},   {"jlt", 7},  {"jgt", 8},
                                        {"jle", 9},  {"jge", 10}, {"in", 11},  {"leq", 12},
                                        {"lne", 13}, {"seq", 14}, {"sne", 15}};

int32_t OperandSize(int32_t type) {
    // Indexed by type code. The entry for e is 0 because its value is packed into the instruction
    // word.
    static constexpr int32_t kSizes[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    return kSizes[type & 0xF];
}

const NamedNumber* FindNamed(const NamedNumber* table, size_t count, const std::string& name) {
    for (size_t i = 0; i < count; ++i)
        if (name == table[i].name) return &table[i];
    return nullptr;
}

// Takes the length from the array itself, so a table that grows needs no count updated.
template <size_t N> const NamedNumber* FindNamed(const NamedNumber (&table)[N], const std::string& s) {
    return FindNamed(table, N, s);
}

// Splits a line into words; "quoted texts" keep their blanks; ';' starts a comment.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
            ++i;
        } else if (c == ';') {
            // Only reached outside quotes: push.s "a;b" ; note gives two words, push.s and the
            // text with its semicolon.
            break;
        } else if (c == '"') {
            // The opening quote stays on the word. It tells a text from a number or a label later
            // on, and Encode strips it.
            std::string text = "\"";
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                // The character after a backslash is taken here, so an escaped quote does not end
                // the text. Anything but n and t stands for itself.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    const char e = line[++i];
                    text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else {
                    text += line[i];
                }
            }
            ++i;
            words.push_back(text);
        } else {
            size_t end = i;
            while (end < line.size() && !std::strchr(" \t,;\r", line[end]))
                ++end;
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

struct Instruction {
    // Kept for the second pass, where an error must still name the line the instruction came from.
    int lineNumber = 0;
    std::vector<std::string> words;
    uint32_t at = 0; // byte offset in the entry
};

struct Entry {
    CodeEntry code;
    std::string script;
    std::vector<Instruction> instructions;
    std::map<std::string, uint32_t> labels;
};

class Assembler {
  public:
    explicit Assembler(DataFileWriter& writer) : m_writer(writer) {}

    AssemblyResult Run(const std::string& text);

  private:
    DataFileWriter& m_writer;
    std::vector<Entry> m_entries;
    // Keyed by name and scope together, so self.x and global.x are two records.
    std::map<std::pair<std::string, int32_t>, VariableRecord> m_variables;
    // The maps iterate in sorted order; these lists keep the order of first use, in which the
    // records are written.
    std::vector<std::pair<std::string, int32_t>> m_variableOrder;
    std::map<std::string, FunctionRecord> m_functions;
    std::vector<std::string> m_functionOrder;
    int m_line = 0;

    // Being noreturn, it lets the functions that call it last end without a return value.
    [[noreturn]] void Fail(const std::string& what) const {
        throw AssemblyError("line " + std::to_string(m_line) + ": " + what);
    }
    void Directive(const std::vector<std::string>& words);
    uint32_t Size(const std::vector<std::string>& words);
    void Encode(Entry& entry, uint32_t row, const Instruction& in, std::vector<uint32_t>& out);
    int64_t Integer(const std::string& word) const;
    int32_t Type(const std::string& name) const;
    uint32_t Label(const Entry& entry, const std::string& name, uint32_t at) const;
    void UseVariable(const std::string& name, int32_t scope, uint32_t row, uint32_t at);
    void UseFunction(const std::string& name, uint32_t row, uint32_t at);
};

int64_t Assembler::Integer(const std::string& word) const {
    try {
        size_t used = 0;
        // Base 0 accepts 0x10 as 16 and 010 as 8. The length check refuses trailing text such as
        // 12ab, and an exception from stoll ends in the same error below.
        const int64_t v = std::stoll(word, &used, 0);
        if (used == word.size()) return v;
    } catch (const std::exception&) {
    }
    Fail("not a number: " + word);
}

int32_t Assembler::Type(const std::string& name) const {
    const NamedNumber* t = FindNamed(kTypes, name);
    if (!t) Fail("unknown type ." + name);
    return t->value;
}

uint32_t Assembler::Label(const Entry& entry, const std::string& name, uint32_t at) const {
    const auto found = entry.labels.find(name);
    if (found == entry.labels.end()) Fail("unknown label " + name);
    // Branches count in 4-byte words from the branch itself. From offset 12 back to a label at 4
    // the offset is -2, stored in 23 bits as 0x7FFFFE; bit 23 stays free for the special form of
    // pushenv.
    const int64_t offset = (int64_t(found->second) - int64_t(at)) / 4;
    return uint32_t(offset) & 0x7FFFFF;
}

void Assembler::UseVariable(const std::string& name, int32_t scope, uint32_t row, uint32_t at) {
    const auto key = std::make_pair(name, scope);
    auto [it, added] = m_variables.try_emplace(key);
    if (added) {
        it->second.name = name;
        it->second.instanceKind = scope;
        // Built-in variables share the id -6. The others take their place in the order list, which
        // counts built-ins too, so a variable first used after one built-in gets 1.
        it->second.id = scope == -6 ? -6 : int32_t(m_variableOrder.size());
        m_variableOrder.push_back(key);
    }
    // The use is noted by code row and the byte offset of the instruction, not of its operand
    // word.
    it->second.uses.push_back({row, at});
}

void Assembler::UseFunction(const std::string& name, uint32_t row, uint32_t at) {
    auto [it, added] = m_functions.try_emplace(name);
    if (added) {
        it->second.name = name;
        m_functionOrder.push_back(name);
    }
    it->second.uses.push_back({row, at});
}

void Assembler::Directive(const std::vector<std::string>& words) {
    if (words[0] == ".code") {
        if (words.size() < 2) Fail(".code needs a name");
        Entry entry;
        entry.code.name = words[1];
        for (size_t i = 2; i < words.size(); ++i) {
            // Keys may come in any order, and those left out keep the entry's defaults.
            const size_t eq = words[i].find('=');
            if (eq == std::string::npos) Fail("expected key=value: " + words[i]);
            const std::string key = words[i].substr(0, eq);
            const int64_t value = Integer(words[i].substr(eq + 1));
            if (key == "args")
                entry.code.args = uint16_t(value);
            else if (key == "locals")
                entry.code.locals = uint16_t(value);
            else if (key == "flags")
                entry.code.flags = uint8_t(value);
            else
                Fail("unknown key " + key);
        }
        // Added only after each key has parsed. From here on labels, instructions and .script
        // belong to this entry, until the next .code.
        m_entries.push_back(std::move(entry));
    } else if (words[0] == ".script") {
        if (m_entries.empty() || words.size() != 2) Fail(".script needs a name inside a .code");
        m_entries.back().script = words[1];
    } else {
        Fail("unknown directive " + words[0]);
    }
}

// The bytes an instruction takes: the word and its operand.
uint32_t Assembler::Size(const std::vector<std::string>& words) {
    const std::string& head = words[0];
    if (head == "word") return 4 * uint32_t(words.size() - 1);
    const std::string base = head.substr(0, head.find('.'));
    for (const Mnemonic& m : kMnemonics) {
        if (base != m.name) continue;
        // Branches hold their offset in the instruction word, so they take 4 bytes even if the
        // operand bit were set.
        if (!(m.opcode & kOperandBit) || (m.opcode & kBranchBit)) return 4;
        const size_t dot = head.find('.');
        if (dot == std::string::npos) Fail(head + " needs a type");
        const size_t dot2 = head.find('.', dot + 1);
        // Only the first type decides the length: push.d takes 12 bytes, push.i 8 and push.e 4. A
        // second suffix, as in pop.v.i, is cut off before the lookup.
        return 4 + OperandSize(Type(head.substr(dot + 1, dot2 == std::string::npos ? dot2 : dot2 - dot - 1)));
    }
    for (const BreakOp& op : kBreakOps)
        if (head == op.name) return op.sub == -11 ? 8 : 4;
    Fail("unknown instruction " + head);
}

void Assembler::Encode(Entry& entry, uint32_t row, const Instruction& in,
                       std::vector<uint32_t>& out) {
    m_line = in.lineNumber;
    // A copy, because a mode= word is removed from it further down.
    std::vector<std::string> words = in.words;
    const std::string head = words[0];
    if (head == "word") {
        for (size_t i = 1; i < words.size(); ++i)
            out.push_back(uint32_t(Integer(words[i])));
        return;
    }
    for (const BreakOp& op : kBreakOps) {
        if (head != op.name) continue;
        if (op.sub != -11) {
            out.push_back(0xFF0F0000u | uint16_t(op.sub));
            return;
        }
        if (words.size() != 2) Fail("pushref needs a value");
        out.push_back(0xFF020000u | kPushRefWord);
        // A number, with or without #, is written as it stands. A name is recorded as a function
        // use and leaves 0 in the operand.
        if (words[1][0] == '#' || std::isdigit(uint8_t(words[1][0]))) {
            out.push_back(uint32_t(Integer(words[1][0] == '#' ? words[1].substr(1) : words[1])));
        } else {
            UseFunction(words[1], row, in.at);
            out.push_back(0);
        }
        return;
    }
    // mnemonic and types
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t dot = head.find('.', start);
        parts.push_back(head.substr(start, dot == std::string::npos ? dot : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    uint8_t opcode = 0;
    bool known = false;
    for (const Mnemonic& m : kMnemonics)
        if (parts[0] == m.name) opcode = m.opcode, known = true;
    if (!known) Fail("unknown instruction " + parts[0]);
    const int32_t t1 = parts.size() > 1 ? Type(parts[1]) : 0;
    const int32_t t2 = parts.size() > 2 ? Type(parts[2]) : 0;
    uint32_t mode = 0;
    // mode= may stand anywhere after the mnemonic. It is erased once read so that it does not
    // count as an operand, and only its low four bits are kept.
    for (size_t i = 1; i < words.size(); ++i)
        if (words[i].rfind("mode=", 0) == 0) {
            mode = uint32_t(Integer(words[i].substr(5))) & 0xF;
            words.erase(words.begin() + long(i));
            break;
        }
    uint32_t word = uint32_t(opcode) << 24;
    const std::vector<std::string> args(words.begin() + 1, words.end());
    auto need = [&](size_t n) {
        if (args.size() != n)
            Fail(parts[0] + " takes " + std::to_string(n) + " operand(s)");
    };

    if (opcode & kBranchBit) {
        if (parts[0] == "pushenv" && args.size() == 1 && args[0] == "struct") {
            // Bit 23 lies just above the 23-bit offset, so this form cannot be mistaken for a
            // branch to a label.
            out.push_back(word | 1u << 23);
        } else if (parts[0] == "popenv" && args.size() == 1 && args[0] == "exit") {
            out.push_back(word | 0xF00000u);
        } else {
            need(1);
            out.push_back(word | Label(entry, args[0], in.at));
        }
        return;
    }
    // Opcode in the top byte, then the second type, the first type and the mode in bits 8 to 11:
    // pop.v.i gives 0x45250000.
    word |= uint32_t(t1) << 16 | uint32_t(t2) << 20 | mode << 8;
    if (parts[0] == "set") {
        need(1);
        const NamedNumber* kind = FindNamed(kComparisons, args[0]);
        // The comparison uses the same four bits as the mode: set.v.i eq gives 0x15250300. A
        // number is accepted in place of a name.
        word |= uint32_t(kind ? kind->value : Integer(args[0])) << 8;
        out.push_back(word);
        return;
    }
    const bool hasOperand = opcode & kOperandBit;
    const bool isVariable = hasOperand && t1 == 5 && (parts[0] == "push" || parts[0] == "pop");
    if (parts[0] == "call" && hasOperand) {
        need(2);
        // The argument count goes into the low 16 bits and the function into the next word: call.i
        // f 2 gives 0xD9020002 and 0. callv has no operand bit and is encoded further down with
        // its count alone.
        word |= uint16_t(Integer(args[1]));
        out.push_back(word);
        if (args[0][0] == '#') {
            out.push_back(uint32_t(Integer(args[0].substr(1))));
        } else {
            UseFunction(args[0], row, in.at);
            out.push_back(0);
        }
        return;
    }
    if (isVariable || ((parts[0] == "pushl" || parts[0] == "pushg" || parts[0] == "pushb") &&
                       hasOperand)) {
        need(1);
        std::string ref = args[0];
        // A plain variable starts with both flags: push.v self.hp gives 0xC005FFFF and 0xA0000000.
        uint32_t operand = kVarNoIndex | kVarTargetInWord;
        // The suffixes are stripped from the right in a fixed order, so a variable with all three
        // is written name!^[]. Brackets mark an indexed access, which clears the no-index flag.
        if (ref.size() > 2 && ref.compare(ref.size() - 2, 2, "[]") == 0) {
            operand &= ~kVarNoIndex;
            ref.resize(ref.size() - 2);
        }
        if (ref.size() > 1 && ref.back() == '^') {
            operand |= kVarAddUserBase;
            ref.pop_back();
        }
        if (ref.size() > 1 && ref.back() == '!') {
            operand |= kVarPrepare;
            ref.pop_back();
        }
        const size_t dot = ref.find('.');
        if (dot == std::string::npos) Fail("a variable is scope.name: " + ref);
        const std::string scopeName = ref.substr(0, dot);
        const std::string name = ref.substr(dot + 1);
        int32_t scope = 0;
        if (const NamedNumber* s = FindNamed(kScopes, scopeName))
            scope = s->value;
        else
            scope = int32_t(Integer(scopeName));
        // Compares the word, not its value: stack and the number 0 give the same scope, but only
        // stack clears the flag.
        if (scopeName == "stack") operand &= ~kVarTargetInWord;
        word |= uint16_t(scope);
        out.push_back(word);
        if (name.empty()) Fail("a variable needs a name");
        if (name[0] == '#') {
            // The mask keeps the number out of the flag bits.
            out.push_back(operand | (uint32_t(Integer(name.substr(1))) & 0x07FFFFFF));
        } else {
            UseVariable(name, scope, row, in.at);
            out.push_back(operand);
        }
        return;
    }
    if (!hasOperand) {
        // The low 16 bits: an immediate, a count or a sub-operation.
        if (args.size() > 1) Fail(parts[0] + " takes at most one number");
        // For example, pushi.e 5 becomes 0x840F0005.
        if (!args.empty()) word |= uint16_t(Integer(args[0]));
        out.push_back(word);
        return;
    }
    if (t1 == 15) {
        need(1);
        // The value travels in the low 16 bits and no operand word follows, which matches the size
        // of 0 that OperandSize gives this type.
        out.push_back(word | uint16_t(Integer(args[0])));
        return;
    }
    need(1);
    out.push_back(word);
    const std::string& value = args[0];
    switch (t1) {
    case 0: {
        double d = 0;
        try {
            d = std::stod(value);
        } catch (const std::exception&) {
            // Turns text that is no number, or one out of range, into an error with its line.
            Fail("not a number: " + value);
        }
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        // The low half comes first: 1.0 is written as 0 and then 0x3FF00000.
        out.push_back(uint32_t(bits));
        out.push_back(uint32_t(bits >> 32));
        break;
    }
    case 1: {
        const float f = std::stof(value);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        out.push_back(bits);
        break;
    }
    case 3: {
        const uint64_t bits = uint64_t(Integer(value));
        out.push_back(uint32_t(bits));
        out.push_back(uint32_t(bits >> 32));
        break;
    }
    case 4:
        out.push_back(value == "true" ? 1u : value == "false" ? 0u : uint32_t(Integer(value)));
        break;
    case 6:
        if (value[0] != '"') Fail("a string operand is quoted");
        // The operand is whatever AddString returns for the text, without its leading quote.
        out.push_back(m_writer.AddString(value.substr(1)));
        break;
    default:
        // An integer, or @label for the label's byte offset (try targets).
        if (value[0] == '@') {
            const auto found = entry.labels.find(value.substr(1));
            if (found == entry.labels.end()) Fail("unknown label " + value.substr(1));
            // Counted in bytes from the start of the entry, unlike a branch, which is relative and
            // in words.
            out.push_back(found->second);
        } else {
            out.push_back(uint32_t(Integer(value)));
        }
        break;
    }
}

AssemblyResult Assembler::Run(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        ++m_line;
        std::vector<std::string> words = Words(line);
        // A line may carry several labels, with an instruction or nothing after them. A quoted
        // first word is never a label, even if its text ends in a colon.
        while (!words.empty() && words[0].back() == ':' && words[0][0] != '"') {
            if (m_entries.empty()) Fail("a label outside a .code");
            Entry& entry = m_entries.back();
            const std::string label = words[0].substr(0, words[0].size() - 1);
            uint32_t at = 0;
            if (!entry.instructions.empty())
                at = entry.instructions.back().at + Size(entry.instructions.back().words);
            if (!entry.labels.emplace(label, at).second) Fail("label " + label + " twice");
            words.erase(words.begin());
        }
        if (words.empty()) continue;
        if (words[0][0] == '.') {
            Directive(words);
            continue;
        }
        if (m_entries.empty()) Fail("an instruction outside a .code");
        Entry& entry = m_entries.back();
        Instruction instruction;
        instruction.lineNumber = m_line;
        instruction.words = words;
        if (!entry.instructions.empty())
            instruction.at =
                entry.instructions.back().at + Size(entry.instructions.back().words);
        // Called only for its errors: a bad instruction fails here under its own line. Otherwise
        // the next label or instruction would trip over it and report a later line.
        Size(words);
        entry.instructions.push_back(std::move(instruction));
    }
    AssemblyResult result;
    // Uses are recorded with the entry's row before AddCode is called, so the row is counted here,
    // starting after the entries the writer already holds.
    uint32_t row = uint32_t(m_writer.Code().size());
    for (Entry& entry : m_entries) {
        for (const Instruction& instruction : entry.instructions)
            Encode(entry, row, instruction, entry.code.bytecode);
        result.codeRows[entry.code.name] = m_writer.AddCode(entry.code);
        if (!entry.script.empty()) m_writer.AddScript({entry.script, int32_t(row)});
        ++row;
    }
    // Written after the last entry because a record gathers its uses from all of them.
    for (const auto& key : m_variableOrder)
        m_writer.AddVariable(m_variables[key]);
    for (const std::string& name : m_functionOrder)
        m_writer.AddFunction(m_functions[name]);
    return result;
}

} // namespace

AssemblyResult Assemble(DataFileWriter& writer, const std::string& text) {
    // A new Assembler for each call, so variables, functions and labels do not carry over. An
    // error in the first pass leaves the writer untouched; one in the second may leave strings and
    // earlier entries in it.
    return Assembler(writer).Run(text);
}

} // namespace datafile
