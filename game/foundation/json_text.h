// The JSON text of a script value written straight from it, as json_stringify writes it (the same
// numbers, strings, references and special texts), without building the JSON document first.
#pragma once

#include <string>
#include <vector>

#include "game/link/game_value.h"

class VVObjectBase;

// Appends the text of the value.
void JsonText_Append(VVObjectBase* self, std::string& out, const CValue& value);
// Appends the text of a grid (an array of arrays) of structs, each written without the named
// members.
void JsonText_AppendGrid(VVObjectBase* self, std::string& out, const CValue& grid,
                         const std::vector<std::string>& leftOut);
