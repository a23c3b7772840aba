// The order of the events a compiled game receives through the real main loop: placed
// instances created one after the other, game and room start, destruction and creation in a
// Step, collisions, a room change carrying a persistent instance, and the game's end.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/run/e2e/e2e_order_game.h"
#include "tests/run/e2e/e2e_process.h"

namespace {

using Lines = std::vector<std::string>;

Lines Join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The first room: each placed instance's four steps back to back, then Game Start, the room's
// creation code and Room Start.
const Lines kFirstRoom = {
    "PreCreate 100001", "precode 100001",   "Create 100001",    "code 100001",
    "PreCreate 100002", "Create 100002",    "PreCreate 100003", "Create 100003",
    "GameStart 100001", "GameStart 100002", "GameStart 100003", "room code 0",
    "RoomStart 100001", "RoomStart 100002", "RoomStart 100003",
};

TEST(E2EOrder, EveryEventArrivesInTheOrderOfTheGamesLife) {
    E2EFolder folder;
    const std::vector<uint8_t> image = OrderGame_Build();
    std::ofstream(folder.Path() + "/game.win", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    const E2ERun run = E2E_Run(E2E_ORDER_GAME, folder.Path(), {"-game", "game.win"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const Lines expected = Join({
        kFirstRoom,
        {"Entering main loop."},
        // Frame 1: the director's Step destroys one and makes one over 100001; the collision
        // pass queries the newest first, and both partners get their event.
        {"Destroy 100003", "CleanUp 100003", "PreCreate 100101", "Create 100101",
         "Collision 100101 with 100001", "Collision 100001 with 100101"},
        // Frame 2: room_goto(1) in the Step stops the frame before its collisions. The keeper
        // is carried in ahead of the room's own instances and its second record is skipped.
        {"RoomEnd 100001", "RoomEnd 100002", "RoomEnd 100101", "CleanUp 100001", "CleanUp 100101",
         "PreCreate 100005", "Create 100005", "room code 1", "RoomStart 100002",
         "RoomStart 100005"},
        // Frame 3: game_restart ends the game, keeper included, and starts the first room
        // afresh with a new keeper.
        {"RoomEnd 100002", "RoomEnd 100005", "GameEnd 100002", "GameEnd 100005", "CleanUp 100002",
         "CleanUp 100005"},
        kFirstRoom,
        // Frame 4: game_end, then the end of the game after the loop.
        {"###game_end###0", "RoomEnd 100001", "RoomEnd 100002", "RoomEnd 100003", "GameEnd 100001",
         "GameEnd 100002", "GameEnd 100003", "CleanUp 100002", "CleanUp 100001", "CleanUp 100003"},
    });
    EXPECT_EQ(E2E_GameLines(run.output), expected) << run.output;
}

} // namespace
