// The live-wallpaper tests' game data file.
#include "tests/run/window/wallpaper_game.h"

#include "tools/datafile/data_file_writer.h"

using namespace datafile;

// Builds the data file in memory: two object records, of which the first carries two events and
// the second has none.
std::vector<uint8_t> WallpaperGame_Build() {
    DataFileWriter w;
    ObjectRecord listener;
    listener.name = "obj_wallpaper";
    listener.events = {{7, 79, 0}, {7, 81, 1}};
    w.AddObject(listener);
    ObjectRecord quiet;
    quiet.name = "obj_quiet";
    w.AddObject(quiet);
    return w.Build();
}
