// Links the uses of one name through their operand words in the code chunk: before binding,
// each operand holds the distance in bytes to the next use of the same name.
#pragma once

#include <vector>

#include "tools/datafile/build_context.h"
#include "tools/datafile/records.h"

namespace datafile {

enum class UseKind { Variable, Function };

// Writes the distances into the operands and returns the place the name's record points at:
// a variable's first instruction, a function's first operand (new layout) or instruction
// (old layout); no place when there are no uses.
Place UseChain_Link(BuildContext& ctx, const std::string& name, const std::vector<NameUse>& uses,
                    UseKind kind);

} // namespace datafile
