// mkdata: builds a game data file from a text description.
//
// Usage: mkdata DESCRIPTION OUTPUT
//
// One statement per line; blank lines and text after an unquoted '#' are skipped. Arguments
// are words or "quoted texts" (escapes \" \\ \n \t). Numbers are C integers (12, 0xC, -1);
// the speed is a decimal number. A USE is CODE:AT: a code row and the byte offset, in its
// bytecode, of the instruction whose operand word carries the name. File names are relative
// to the description's folder.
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
//   entries FILE                       a code entry of compiled code (no bytecode) for every
//                                      non-empty line of FILE, in order
//   locals CODE_NAME LOCAL...          a row of the code-locals block
//   assemble FILE                      bytecode text (tools/datafile/assembler.h); its entries
//                                      follow the code rows, with their variables and functions
//   script NAME CODE  |  script -      a script (CODE: a row or an entry name), or an empty slot
//   object NAME SPRITE PARENT [TYPE SUBTYPE CODE]...   an object with its events by code row
//                                      (CODE -1: none)
//   object NAME SPRITE PARENT [visible 0|1] [persistent] [depth N] [mask SPRITE] [events EVENT...]
//                                      an object whose events are bound to the code entries
//                                      named lfc_Object_<NAME>_<EVENT>: EVENT is Create, Destroy,
//                                      Step, Draw, CleanUp or PreCreate (entry suffix _0 added),
//                                      or KIND_N with KIND one of those or Alarm, Other, Keyboard,
//                                      KeyPress, KeyRelease, Mouse (Alarm_0, Other_4, Draw_64),
//                                      or Collision_<object name>
//   object -                           an empty object slot
//   timeline NAME [TIME CODE]...  |  timeline -   a timeline with its moments (CODE -1: none),
//                                      or an empty timeline slot
//   room NAME WIDTH HEIGHT SPEED PERSISTENT CODE   a room without layers (CODE -1: no creation
//                                      code)
//   room NAME WIDTH HEIGHT [speed N] [persistent] [colour 0xBBGGRR] [caption TEXT] [code ENTRY]
//                                      a room with layers (speed 30, colour 0xC0C0C0 when
//                                      not given)
//   room -                             an empty room slot
//   view WIDTH HEIGHT PORT_X PORT_Y PORT_WIDTH PORT_HEIGHT [hidden]   the next view of the last
//                                      room (camera size, port); views become enabled
//   layer NAME DEPTH [hidden]          an instance layer of the last room
//   instance X Y OBJECT ID [CODE [PRECODE]]   a placed instance of the last room (code rows)
//   instance LAYER OBJECT X Y [create ENTRY] [precreate ENTRY]   a placed instance on a layer of
//                                      the last room; its id is given here (100001 up)
//   sprite NAME FILE.png FRAMES XORIGIN YORIGIN [mask L T R B | mask full] [speed FPS]
//          [nineslice L T R B]         a sprite from a horizontal strip of equal frames (frame 0
//                                      at the left): a manual box (inclusive) or the full frame,
//                                      rectangle collisions, playback speed in frames per second
//                                      (0 when not given); the frames go onto texture pages
//   sprite -                           an empty sprite slot
//   sound NAME FILE [loop] [stream]    a sound of audio group 0 from a PCM WAV (kept in the data
//                                      file) or an Ogg Vorbis file (kept in the data file, or
//                                      with `stream` copied beside the output and played from
//                                      there); `loop` is a note only: the code asks for looping
//   sound -                            an empty sound slot
//   font NAME FACE_FILE SIZE_PX [bold] characters 32 to 126 of a TrueType face rendered at
//                                      SIZE_PX pixels per em, antialiased, onto a texture page
//   font -                             an empty font slot
//   shader NAME KIND FILE.vsh FILE.fsh a shader from GLSL 330 sources
//   curve NAME [TYPE[:ITERATIONS] POINT...]  |  curve -   an animation curve (with a TYPE, its
//                                      first channel, unnamed), or an empty curve slot. TYPE is
//                                      linear, smooth, bezier or a number; ITERATIONS default 16.
//                                      A POINT is X Y, or X Y IN_X IN_Y OUT_X OUT_Y (bezier: the
//                                      handles as offsets from the point)
//   channel NAME TYPE[:ITERATIONS] POINT...   a further channel of the last curve ("" no name)
//   glob ID...  |  gmen ID...          global-init and game-end code ids, rows or entry names
//                                      (chunk written once named)
//   option form old|new  |  option bits N  |  option colour N  |  option constant NAME VALUE
//   features NAME...                   the feature list (chunk written once named)
//   lang_keys KEY...                   the language chunk's keys
//   language NAME REGION TEXT...       a language, one text per key
//
// Code rows are numbered in the order of the `code`, `nested` and `entries` lines, from 0.
// SPRITE, PARENT, OBJECT and mask sprites are indices (-1: none) or names; ENTRY is a code row or
// a code entry's name. Names may be used before the line that gives them. Asset names are
// unique across all kinds.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tools/datafile/data_file_writer.h"
#include "tools/datafile/description_reader.h"

namespace {

// Copies the file beside the output under another name first, so that it appears whole.
bool CopyBeside(const datafile::CompanionFile& file, const std::filesystem::path& folder) {
    const std::filesystem::path target = folder / file.name;
    const std::filesystem::path part = target.string() + ".part";
    std::error_code error;
    std::filesystem::copy_file(file.source, part, std::filesystem::copy_options::overwrite_existing,
                               error);
    if (!error) std::filesystem::rename(part, target, error);
    if (!error) return true;
    std::filesystem::remove(part, error);
    return false;
}

} // namespace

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
    datafile::DescriptionFiles files;
    files.folder = std::filesystem::path(argv[1]).parent_path().string();
    std::string error;
    if (!datafile::Description_Read(in, writer, files, error)) {
        std::fprintf(stderr, "mkdata: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // The streamed files first: once the data file is there, everything it names is.
    const std::filesystem::path outputFolder = std::filesystem::path(argv[2]).parent_path();
    for (const datafile::CompanionFile& file : files.companions)
        if (!CopyBeside(file, outputFolder)) {
            std::fprintf(stderr, "mkdata: cannot copy %s beside %s\n", file.source.c_str(),
                         argv[2]);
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
