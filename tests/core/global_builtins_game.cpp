// The global built-in variable tests' game data file.
#include "tests/core/global_builtins_game.h"

#include "tools/datafile/data_file_writer.h"

using namespace datafile;

std::vector<uint8_t> GlobalBuiltins_BuildGame() {
    DataFileWriter w;
    ObjectRecord counter;
    counter.name = "obj_counter";
    counter.events = {{7, 6, 0}, {7, 9, 1}};
    w.AddObject(counter);
    return w.Build();
}
