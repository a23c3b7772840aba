// The JSON text of a script value written straight from it, without building a document first:
// json_stringify's text (the replacer, the special texts, cycles as null, the nesting bound) and
// the game's save. Plain text has no spaces; pretty text puts each member and element on a line
// of its own, two spaces deeper a level.
#pragma once

#include <string>
#include <vector>

struct RValue;
class CDS_Map;

// Appends the text of the value.
void JsonText_Append(std::string& out, const RValue* value, bool pretty = false);
// Appends the text of a ds map's entries as an object, in the map's order.
void JsonText_AppendMap(std::string& out, CDS_Map* map, bool pretty = false);
// Appends the plain text of a grid (an array of arrays) of structs, each written without the
// named members.
void JsonText_AppendGrid(std::string& out, const RValue* grid,
                         const std::vector<std::string>& leftOut);
