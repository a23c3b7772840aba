// The data file of the event, script and object built-in tests, built with the data-file writer
// (kept apart: the writer's records and the runner's code table share names).
#pragma once

#include <cstdint>
#include <vector>

// Objects: 0 obj_grand (Create, Step, Other 13, Other 30; sprite 4, mask 2, solid, persistent,
// physics), 1 obj_parent of obj_grand (Step), 2 obj_child of obj_parent (Create, Step),
// 3 obj_orphan (Step, Other 10). Scripts: 0 "lfc_Script_scr_add", 1 "scr_two". Code ids are
// rows of the test's code table, in the order the header of each test lists them.
std::vector<uint8_t> BuiltinsGame_Build();
