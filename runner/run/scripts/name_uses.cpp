// Walks a chain of name uses through the code chunk and writes the bound id into each.
#include "runner/run/scripts/name_uses.h"

#include "runner/run/loader/loader_state.h"
#include "runner/run/loader/wad_chunk.h"

namespace {

constexpr uint32_t kVariableIdMask = 0x07FFFFFF;
constexpr uint32_t kFunctionCallMarker = 0xFFF5;
constexpr uint32_t kFunctionCallBits = 0x05000000;

int64_t Distance(UseOperand kind, uint32_t operand) {
    switch (kind) {
    case UseOperand::Variable27:
        return operand & kVariableIdMask;
    case UseOperand::Variable29:
        return int32_t(operand << 3) >> 3;
    case UseOperand::Function:
    case UseOperand::FunctionPlain:
        break;
    }
    return int32_t(operand);
}

uint32_t Bound(UseOperand kind, uint32_t instruction, uint32_t operand, int32_t id) {
    switch (kind) {
    case UseOperand::Variable27:
    case UseOperand::Variable29:
        return (operand & ~kVariableIdMask) | (uint32_t(id) & kVariableIdMask);
    case UseOperand::Function:
        return (instruction & 0xFFFF) == kFunctionCallMarker ? uint32_t(id) | kFunctionCallBits
                                                             : uint32_t(id);
    case UseOperand::FunctionPlain:
        break;
    }
    return uint32_t(id);
}

} // namespace

void Name_BindUses(const CWadChunk& owner, const char* name, int64_t first, uint32_t count,
                   UseOperand kind, int32_t id) {
    const CWadChunk& code = g_Loader.code;
    // Each use is an instruction and its operand word; no more fit in the code than this, so
    // a chain that loops ends here.
    if (count > code.Size() / 4)
        owner.Fail("%s has %u uses, more than the code chunk holds", name, count);
    int64_t at = first;
    for (uint32_t i = 0; i < count; ++i) {
        if (at < 0 || at > UINT32_MAX || !code.Holds(uint32_t(at), 8))
            owner.Fail("use %u of %s at %lld lies outside the code chunk", i, name, (long long)at);
        const uint32_t relative = uint32_t(at) - code.Offset();
        const uint32_t instruction = code.U32(relative);
        const uint32_t operand = code.U32(relative + 4);
        code.PutU32(relative + 4, Bound(kind, instruction, operand, id));
        at += Distance(kind, operand);
    }
}
