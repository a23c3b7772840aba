// mkdata: builds a game data file from a text description.
//
// Usage: mkdata DESCRIPTION OUTPUT
//
// One statement per line; blank lines and text after an unquoted '#' are skipped. Arguments
// are words or "quoted texts" (escapes \" \\ \n \t). Numbers are C integers (12, 0xC, -1);
// the speed is a decimal number. A USE is CODE:AT: a code row and the byte offset, in its
// bytecode, of the instruction whose operand word carries the name.
//
//   header bytecode|debug|last_object|last_tile|game_id|flags|feature_mask N
//   header file|config|name|display TEXT
//   header identifier HEX              the 16 identifier bytes as 32 hex digits
//   header size W H  |  header speed F  |  header rooms ROOM...
//   string TEXT                        a string-table entry
//   variables GLOBALS USERS MAX_LOCALS the variable chunk's count words
//   variable NAME KIND ID USE...
//   function NAME USE...
//   code NAME LOCALS ARGS [FLAGS]      a code entry; the `words` lines after it hold its bytecode
//   words WORD...
//   nested NAME ROW OFFSET LOCALS ARGS [FLAGS]   a code entry inside code row ROW's block
//   locals CODE_NAME LOCAL...          a row of the code-locals block
//   assemble FILE                      bytecode text (tools/datafile/assembler.h); its entries
//                                      follow the code rows, with their variables and functions
//   script NAME CODE  |  script -      a script, or an empty script slot
//   object NAME SPRITE PARENT [TYPE SUBTYPE CODE]...  |  object -   an object with its events
//                                      (CODE -1: none), or an empty object slot
//   timeline NAME [TIME CODE]...  |  timeline -   a timeline with its moments (CODE -1: none),
//                                      or an empty timeline slot
//   room NAME WIDTH HEIGHT SPEED PERSISTENT CODE  |  room -   a room (CODE -1: no creation
//                                      code; format 1: no layers), or an empty room slot
//   instance X Y OBJECT ID [CODE [PRECODE]]   a placed instance of the last room
//   curve NAME [TYPE[:ITERATIONS] POINT...]  |  curve -   an animation curve (with a TYPE, its
//                                      first channel, unnamed), or an empty curve slot. TYPE is
//                                      linear, smooth, bezier or a number; ITERATIONS default 16.
//                                      A POINT is X Y, or X Y IN_X IN_Y OUT_X OUT_Y (bezier: the
//                                      handles as offsets from the point)
//   channel NAME TYPE[:ITERATIONS] POINT...   a further channel of the last curve ("" no name)
//   glob ID...  |  gmen ID...          global-init and game-end code ids (chunk written once named)
//   option form old|new  |  option bits N  |  option colour N  |  option constant NAME VALUE
//   features NAME...                   the feature list (chunk written once named)
//   lang_keys KEY...                   the language chunk's keys
//   language NAME REGION TEXT...       a language, one text per key
//
// Code rows are numbered in the order of the `code` and `nested` lines, from 0.
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tools/datafile/data_file_writer.h"
#include "tools/datafile/description_reader.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkdata DESCRIPTION OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "mkdata: cannot read %s\n", argv[1]);
        return 1;
    }
    datafile::DataFileWriter writer;
    std::string error;
    if (!datafile::Description_Read(in, writer, error)) {
        std::fprintf(stderr, "mkdata: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    try {
        if (!writer.Save(argv[2])) {
            std::fprintf(stderr, "mkdata: cannot write %s\n", argv[2]);
            return 1;
        }
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "mkdata: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
