// The frame tests' game data file.
#include "tests/run/frame/frame_game.h"

#include "tools/datafile/data_file_writer.h"

using namespace datafile;

// Builds the game's data file in memory, adding objects and timelines in the order that gives them
// the indices tests pass as plain numbers. Each event or moment stores a code row that picks its
// logging function.
std::vector<uint8_t> FrameGame_Build() {
    DataFileWriter w;
    w.Header().lastObjectId = 99999; // the first instance is 100000
    ObjectRecord logger;
    logger.name = "obj_logger";
    // Subtypes 65, 76 and 81 are handled too, so their absence from the log shows they were not
    // dispatched, not that no handler existed.
    for (auto [type, subtype] : {std::pair{3u, 1u},
                                 {3u, 0u},
                                 {3u, 2u},
                                 {2u, 0u},
                                 {7u, 0u},
                                 {7u, 1u},
                                 {7u, 7u},
                                 {7u, 8u},
                                 {7u, 62u},
                                 {7u, 65u},
                                 {7u, 70u},
                                 {7u, 76u},
                                 {7u, 81u}})
        logger.events.push_back({type, subtype, FRAME_CODE_LOG});
    w.AddObject(logger);
    ObjectRecord plain;
    plain.name = "obj_plain";
    plain.events = {{3, 0, FRAME_CODE_LOG}};
    w.AddObject(plain);
    w.AddTimeline({"tl_steps", {{0, FRAME_CODE_MOMENT}, {5, FRAME_CODE_MOMENT}}});
    w.AddEmptyTimeline();
    w.AddTimeline({"tl_jump", {{3, FRAME_CODE_MOMENT}}});
    return w.Build();
}
