// The twin game's data file, its code written as bytecode.
#include "tests/code/twin_game.h"

#include "tools/datafile/assembler.h"
#include "tools/datafile/data_file_writer.h"

using namespace datafile;

namespace {

// Arguments are pushed last first: the value goes on the stack before the format text, so the text
// is argument 0 of show_debug_message. The squares loop runs i from 1 to 10, leaving total at 385,
// and 385 / 8 is 48.125. The order of the .code blocks must match TwinGameCode, because events
// refer to code rows by number.
constexpr const char* kCode = R"(
.code lfc_Script_scr_fib args=1
.script lfc_Script_scr_fib
  push.v arg.argument0
  pushi.e 2
  set.i.v lt
  bf recurse
  push.v arg.argument0
  ret.v
recurse:
  push.v arg.argument0
  pushi.e 1
  sub.i.v
  call.i lfc_Script_scr_fib 1
  push.v arg.argument0
  pushi.e 2
  sub.i.v
  call.i lfc_Script_scr_fib 1
  add.v.v
  ret.v

.code lfc_Object_obj_main_Create_0
  pushi.e 0
  pop.v.i self.steps
  push.d 15
  conv.d.v
  call.i lfc_Script_scr_fib 1
  push.s "game: fib(15) {0}"
  conv.s.v
  call.i show_debug_message 2
  popz.v
  pushi.e 0
  pop.v.i self.total
  pushi.e 1
  pop.v.i self.i
squares:
  push.v self.i
  pushi.e 10
  set.i.v le
  bf summed
  push.v self.total
  push.v self.i
  push.v self.i
  mul.v.v
  add.v.v
  pop.v.v self.total
  push.v self.i
  pushi.e 1
  add.i.v
  pop.v.v self.i
  b squares
summed:
  push.v self.total
  pushi.e 8
  div.i.v
  push.v self.total
  push.s "game: squares {0} eighth {1}"
  conv.s.v
  call.i show_debug_message 3
  popz.v
  push.s "game: hello"
  conv.s.v
  push.s " world"
  conv.s.v
  add.v.v
  call.i show_debug_message 1
  popz.v
  exit.i

.code lfc_Object_obj_main_Step_0
  push.v self.steps
  pushi.e 1
  add.i.v
  pop.v.v self.steps
  push.v self.steps
  push.s "game: step {0}"
  conv.s.v
  call.i show_debug_message 2
  popz.v
  push.v self.steps
  pushi.e 3
  set.i.v lt
  bt going
  pushi.e 7
  conv.i.v
  call.i game_end 1
  popz.v
going:
  exit.i
)";

} // namespace

std::vector<uint8_t> TwinGame_Build() {
    DataFileWriter w;
    w.Header().gameName = "TwinGame";
    w.Header().gameSpeed = 240.0f;
    // Refers to a room by index before it exists: rm_main gets index 0 as the first room added
    // below.
    w.Header().roomOrder = {0};
    Assemble(w, kCode);

    ObjectRecord main;
    main.name = "obj_main";
    // Ties events to the code rows assembled above, so Assemble's block order decides which code
    // runs on Create and on Step.
    main.events = {{0, 0, TWIN_GAME_MAIN_CREATE}, {3, 0, TWIN_GAME_MAIN_STEP}};
    w.AddObject(main);
    RoomRecord room;
    room.name = "rm_main";
    room.format = 1;
    RoomInstance placed;
    // Index of obj_main, the first object added to the writer.
    placed.object = 0;
    placed.id = 100001;
    room.instances = {placed};
    w.AddRoom(room);
    return w.Build();
}
