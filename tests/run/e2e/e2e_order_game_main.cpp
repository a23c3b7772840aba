// A runner linked with a compiled game that prints every creation, destruction, game, room and
// collision event it receives, as "game: <event> <instance id>" lines, while a director
// instance destroys and creates instances, changes room, restarts the game and ends it.
#include <cstdio>

#include "runner/code/compiled/code_entry.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/system/code_link.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/run/objects/instance_commands.h"
#include "runner/run/rooms/room_table.h"
#include "runner/run/startup/runner_entry.h"
#include "tests/run/e2e/e2e_game_code.h"
#include "tests/run/e2e/e2e_order_game.h"

namespace {

// Prints events as they arrive while DirectorStep drives the game through its life, one action per
// Step. LogEvent serves most rows with the event's name as a template argument; Collision and
// RoomCode print what that form cannot. GlobalInit makes the sprite whose box the collisions
// depend on. Fill gives the runner the code table and the function names, and main returns the
// runner's exit code.
NameRef f_roomGoto{"room_goto", 0};
NameRef f_gameEnd{"game_end", 0};
NameRef f_gameRestart{"game_restart", 0};

// The cast is unchecked, so the argument must really be a CInstance.
int32_t IdOf(VVObjectBase* instance) {
    return static_cast<CInstance*>(instance)->id;
}

// An event that prints its name and self's id.
template <const char* Name> void LogEvent(VVObjectBase* self, VVObjectBase*) {
    Game_Print("%s %d", Name, IdOf(self));
}

// Named arrays are used because a string literal cannot be a template argument; each array picks
// its own LogEvent.
constexpr char kPreCreate[] = "PreCreate";
constexpr char kCreate[] = "Create";
constexpr char kDestroy[] = "Destroy";
constexpr char kCleanUp[] = "CleanUp";
constexpr char kGameStart[] = "GameStart";
constexpr char kGameEnd[] = "GameEnd";
constexpr char kRoomStart[] = "RoomStart";
constexpr char kRoomEnd[] = "RoomEnd";
constexpr char kPreCreateCode[] = "precode";
constexpr char kCreationCode[] = "code";

void Collision(VVObjectBase* self, VVObjectBase* other) {
    Game_Print("Collision %d with %d", IdOf(self), IdOf(other));
}

void RoomCode(VVObjectBase*, VVObjectBase*) {
    Game_Print("room code %d", g_CurrentRoomIndex);
}

void DirectorStep(VVObjectBase* self, VVObjectBase*) {
    // Static rather than held by the instance: the count must outlive the room change and the
    // restart, since a new director instance would otherwise begin again at case 1.
    static int steps = 0;
    switch (++steps) {
    case 1:
        Command_DestroyInstance(Instance_FindById(100003));
        // This lies two pixels from 100001 in x and in y, well within the 8 pixel box, so the two
        // overlap and collide in this same frame.
        Command_CreateInstanceDepth(0, 12, 12, 0, nullptr, nullptr);
        break;
    case 2:
        Game_Call(self, f_roomGoto, {1});
        break;
    case 3:
        Game_Call(self, f_gameRestart, {});
        break;
    case 4:
        // With no argument the game ends with code 0, which the test checks as the exit code.
        Game_Call(self, f_gameEnd, {});
        break;
    }
}

// Sprites are not read from the data file yet: the game makes its one collision sprite.
void GlobalInit(VVObjectBase*, VVObjectBase*) {
    auto* sprite = new CSprite();
    sprite->width = sprite->height = 8;
    sprite->frameCount = 1;
    // The edges are inclusive: 0 to 7 covers 8 pixels.
    sprite->bboxRight = sprite->bboxBottom = 7.0f;
    sprite->collisionKind = SPRITE_COLLISION_RECTANGLE;
    // obj_log refers to sprite 0, so this has to be the first sprite added.
    Sprite_Add(sprite);
}

// Rows in the order of OrderGameCode.
CodeEntry g_codeEntries[] = {
    {kOrderCodeNames[ORDER_PRE_CREATE], {.event = LogEvent<kPreCreate>}, nullptr},
    {kOrderCodeNames[ORDER_CREATE], {.event = LogEvent<kCreate>}, nullptr},
    {kOrderCodeNames[ORDER_DESTROY], {.event = LogEvent<kDestroy>}, nullptr},
    {kOrderCodeNames[ORDER_CLEAN_UP], {.event = LogEvent<kCleanUp>}, nullptr},
    {kOrderCodeNames[ORDER_GAME_START], {.event = LogEvent<kGameStart>}, nullptr},
    {kOrderCodeNames[ORDER_GAME_END], {.event = LogEvent<kGameEnd>}, nullptr},
    {kOrderCodeNames[ORDER_ROOM_START], {.event = LogEvent<kRoomStart>}, nullptr},
    {kOrderCodeNames[ORDER_ROOM_END], {.event = LogEvent<kRoomEnd>}, nullptr},
    {kOrderCodeNames[ORDER_COLLISION], {.event = Collision}, nullptr},
    {kOrderCodeNames[ORDER_PRE_CREATE_CODE], {.event = LogEvent<kPreCreateCode>}, nullptr},
    {kOrderCodeNames[ORDER_CREATION_CODE], {.event = LogEvent<kCreationCode>}, nullptr},
    {kOrderCodeNames[ORDER_ROOM_CODE], {.event = RoomCode}, nullptr},
    {kOrderCodeNames[ORDER_DIRECTOR_STEP], {.event = DirectorStep}, nullptr},
    {kOrderCodeNames[ORDER_GLOBAL_INIT], {.event = GlobalInit}, nullptr},
};
// A row missing or added on one side stops the build; a wrong order does not.
static_assert(sizeof g_codeEntries / sizeof g_codeEntries[0] == ORDER_CODE_COUNT);

// The events use no game variables, so the list is just its terminator.
NameRef* g_variableRefs[] = {nullptr};
NameRef* g_functionRefs[] = {&f_roomGoto, &f_gameEnd, &f_gameRestart, nullptr};

int32_t Fill(CodeLinkRecord* record) {
    record->variableRefs = g_variableRefs;
    record->functionRefs = g_functionRefs;
    record->codeEntries = g_codeEntries;
    record->codeEntryCount = ORDER_CODE_COUNT;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return WinMain(argc, argv, Fill);
}
