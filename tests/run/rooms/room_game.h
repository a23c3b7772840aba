// The rooms tests' game: its data file, built with the data-file writer. Kept apart from the
// tests: the writer's records and the runner's classes share names.
#pragma once

#include <cstdint>
#include <vector>

// The names of the code rows, written to the data file's code chunk in the order of the compiled
// code table.
inline constexpr const char* kRoomGameCodeNames[] = {
    "lfc_Object_log",      "lfc_Object_obj_goto_Create_0", "lfc_Object_obj_spawner_Create_0",
    "lfc_Instance_code",   "lfc_Instance_precode",         "lfc_Room_code",
    "lfc_Object_obj_vars",
};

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
