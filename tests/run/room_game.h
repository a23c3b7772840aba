// The rooms tests' game: its data file (built with the data-file writer) and loading it into
// the runner's object and room tables. Kept apart from the tests: the writer's records and
// the runner's classes share names.
#pragma once

#include <cstdint>
#include <vector>

// Objects: 0 obj_log and 1 obj_keep (persistent) log their Create, Destroy, CleanUp,
// PreCreate, game and room events; 2 obj_goto asks for a room change in Create; 3 obj_spawner
// creates an obj_log in Create; 4 obj_vars logs a variable in PreCreate and Create.
// Code rows: 0 the logging event, 1 obj_goto's Create, 2 obj_spawner's Create, 3 an instance
// creation code, 4 an instance pre-create code, 5 a room creation code, 6 obj_vars' events.
// Rooms: 0 rm_first (placed 100001 obj_log with codes, 100002 obj_keep on layer "Keepers",
// 100003 obj_log with codes; room creation code), 1 rm_kept (persistent; 100004 obj_log on
// layer "Things", 100002 obj_keep again), 2 rm_plain (format 1: 100005 obj_log),
// 3 rm_goto (100020 obj_log with codes, 100021 obj_goto, 100022 obj_log with codes).
// The room order is the given one.
std::vector<uint8_t> RoomGame_Build(const std::vector<uint32_t>& order);

// Reads the header, object and room chunks of the file into the runner; the bytes must stay
// alive (room records are used in place).
void RoomGame_Load(std::vector<uint8_t>& image);
