// Links the uses of one name through their operand words in the code chunk: before binding,
// each operand holds the distance in bytes to the next use of the same name.
#include "tools/datafile/use_chain.h"

#include <algorithm>
#include <stdexcept>

#include "tools/datafile/data_file_writer.h"

namespace datafile {

namespace {

// Variable operands keep their top bits; the distance takes the low bits below them.
struct DistanceField {
    uint32_t mask;
    uint32_t limit;
};

DistanceField FieldFor(UseKind kind, bool newLayout) {
    if (kind == UseKind::Function) return {0xFFFFFFFFu, 0x7FFFFFFFu};
    return newLayout ? DistanceField{0x07FFFFFFu, 1u << 26} : DistanceField{0x1FFFFFFFu, 1u << 28};
}

} // namespace

Place UseChain_Link(BuildContext& ctx, const std::string& name, const std::vector<NameUse>& uses,
                    UseKind kind) {
    if (uses.empty()) return {};
    const std::string what = "uses of " + name;
    if (!ctx.code) throw std::invalid_argument(what + ": no code entries");

    std::vector<uint32_t> at;
    for (const NameUse& use : uses) {
        if (use.code >= ctx.bytecodeAt.size() || use.at % 4 != 0 ||
            uint64_t(use.at) + 8 > ctx.bytecodeLength[use.code])
            throw std::invalid_argument(what + ": no instruction with an operand there");
        at.push_back(ctx.bytecodeAt[use.code] + use.at);
    }
    std::sort(at.begin(), at.end());

    const bool newLayout = ctx.file.NewCodeLayout();
    const DistanceField field = FieldFor(kind, newLayout);
    for (size_t i = 0; i < at.size(); ++i) {
        const uint32_t operand = at[i] + 4;
        if (!ctx.linkedOperands.insert(operand).second)
            throw std::invalid_argument(what + ": an operand already carries a name");
        const uint32_t distance = i + 1 < at.size() ? at[i + 1] - at[i] : 0;
        if (distance >= field.limit) throw std::invalid_argument(what + ": too far apart");
        const uint32_t word = ctx.code->GetU32(operand);
        ctx.code->PutU32(operand, (word & ~field.mask) | distance);
    }
    const bool atOperand = kind == UseKind::Function && newLayout;
    return ctx.code->At(atOperand ? at.front() + 4 : at.front());
}

} // namespace datafile
