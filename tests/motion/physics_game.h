// The physics tests' game: its data file built with the data-file writer and its compiled code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct CodeLinkRecord;
class VVObjectBase;

// The code rows, in the order of the compiled code table: an event that logs itself.
inline constexpr const char* kPhysicsGameCodeNames[] = {"lfc_Object_log"};

// Objects: 0 obj_ball and 1 obj_ground have Collision events with each other (the logging code
// row); 2 obj_ball_child's parent is obj_ball (no events of its own); 3 obj_loner has none;
// 4 obj_crate uses physics: a 16 x 16 box of sprite 0 (origin 8, 8), density 1.
enum PhysicsGameObject : int32_t {
    OBJ_BALL = 0,
    OBJ_GROUND = 1,
    OBJ_BALL_CHILD = 2,
    OBJ_LONER = 3,
    OBJ_CRATE = 4
};

// Room 0 rm_world (640 x 480): a physics world of 0.1 metres per pixel with gravity (0, 10);
// instances 100001 obj_ball (100, 100), 100002 obj_ground (100, 300), 100003 obj_ball
// (300, 100), 100004 obj_loner (500, 100), 100005 obj_ball_child (400, 100). Room 1 rm_plain
// has no world.
inline constexpr int32_t kBallId = 100001, kGroundId = 100002, kBall2Id = 100003, kLonerId = 100004,
                         kChildId = 100005;
std::vector<uint8_t> PhysicsGame_Build();
// The same with 33 more objects 5 to 37, each with a Collision event with itself, and one
// instance of each (ids 100010 on) in room 0.
std::vector<uint8_t> PhysicsGame_BuildCategories();
// With obj_crate placed at (200, 100) as 100006 in room 0, its body made from its properties.
std::vector<uint8_t> PhysicsGame_BuildCrate();

// "<event type>/<subtype> <self id>" for every event the code ran.
extern std::vector<std::string> g_PhysicsLog;
// Runs after each logged event, with the running instance.
extern std::function<void(VVObjectBase* self)> g_PhysicsEventHook;
int32_t PhysicsGame_FillCode(CodeLinkRecord* record);
