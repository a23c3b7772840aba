// The save files: each is one line of JSON, written whole, and read and checked whole before
// anything of it is used, so that a damaged file is refused instead of stopping the game or
// being applied in part. A save writes its player file and world file beside the slot's pair
// and then replaces the pair, so that a run cut short leaves the old pair or the new one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/saves/checked_world.h"
#include "game/saves/save_writer.h"
#include "game/link/game_value.h"

class VVObjectBase;

// The worlds of a slot: the overworld (0) and the caves (1).
inline constexpr int32_t SaveFile_WorldCount = 2;
// Added to the name of a file written beside the one it replaces.
inline constexpr char SaveFile_Beside[] = ".new";
// Added to the name of a world file moved aside while the new one goes in place, so that it can
// be put back when the player file cannot.
inline constexpr char SaveFile_Aside[] = ".old";

// The slot named by SAVE_SLOT, as the file names hold it.
std::string SaveFile_Slot(VVObjectBase* self);
// The slot's player file and the file of world number `world`; without a slot, of SAVE_SLOT's.
std::string SaveFile_PlayerName(const std::string& slot);
std::string SaveFile_WorldName(const std::string& slot, int32_t world);
std::string SaveFile_PlayerName(VVObjectBase* self);
std::string SaveFile_WorldName(VVObjectBase* self, int32_t world);
// The world number of a world room, or -1 for any other room.
int32_t SaveFile_WorldOfRoom(const CValue& room);

// The player file's struct, or undefined (with a debug line saying why) when the file is
// missing, empty, not JSON, names an asset that does not exist or lacks a key of the player;
// checked before it is parsed into script values.
CValue SaveFile_ReadPlayer(VVObjectBase* self, const std::string& name);
// The world file's struct, or undefined (with a debug line saying why) when it is not a whole
// world of the grid's size with every chunk record complete and restorable; checked whole at
// once (game/saves/world_check.h), then parsed.
CValue SaveFile_ReadWorld(VVObjectBase* self, const std::string& name);
// The debug line of a refused file.
void SaveFile_Refuse(VVObjectBase* self, const std::string& name, const std::string& problem);
// A finite number, and a place (x, y) inside the chunk loader's grid, as the checks of the save
// files take them.
bool SaveFile_IsNumber(const CValue& value);
bool SaveFile_IsPlace(const CValue& x, const CValue& y);
// Writes the text as the named file, which the runner replaces only once the new one is whole;
// false (with a debug line) when it could not be written.
bool SaveFile_Write(VVObjectBase* self, const std::string& name, const CValue& text);

// What became of each world file of a slot while a save's pair went in place.
struct SaveFile_WorldMoves {
    bool aside[SaveFile_WorldCount] = {};
    bool placed[SaveFile_WorldCount] = {};
};
// Puts the slot's world files written beside in place, the old ones moved aside first (where a
// failed save puts them back from); false at the first rename that fails.
bool SaveFile_PlaceWorlds(VVObjectBase* self, const std::string& slot, SaveFile_WorldMoves& moves);
// Finishes the slot's save that was cut short after both its files were written beside the
// pair, or drops what it left when it was cut short before; a world file moved aside and what a
// write cut short left of the slot's files go once a whole pair stands without them. False, with
// every file left as it is, when a rename fails: the slot holds no whole pair until it is retried.
bool SaveFile_Recover(VVObjectBase* self, const std::string& slot);
// True when SAVE_SLOT's slot holds a saved game (a cut-short save finished or dropped first, or
// not finished but there).
bool SaveFile_SlotSaved(VVObjectBase* self);
// The text of the current world's file, in pieces, and the file's name; false when the room has
// no world to write.
bool SaveFile_WorldText(VVObjectBase* self, std::string& name, SaveWriter_Pieces& pieces);
// Writes the current world's file (when the room has a world) under its name plus the suffix;
// false only when a file could not be written.
bool SaveFile_WriteWorld(VVObjectBase* self, const std::string& suffix);
// The game's save into SAVE_SLOT's slot: the player file and the current world's file as one
// pair, then the settings. The world's text is taken at once and its file written on a worker
// thread; the pair goes in place once it is written (SaveFile_FinishSave), under the names of the
// slot it was started in. False, told to the player, when the save could not be started; false
// and ignored while a road into a world waits.
bool SaveFile_SaveGame(VVObjectBase* self);
// Finishes the save whose world file is being written, waiting for the write first: false, told
// to the player, when the pair could not be written. True when no save is under way.
bool SaveFile_FinishSave(VVObjectBase* self);
// True from a save's start until its pair is put in place (or it failed); and whether the last
// save that ended was put in place.
bool SaveFile_SaveUnderWay();
bool SaveFile_LastSaved();
// True while the frames go on without the save under way: its world file is still being written.
// While the clock follows the frames (a playback) each call waits for the next share of the write
// instead, so that the pair goes in place in the same frame in every run (a write the test build
// holds is not waited for).
bool SaveFile_SaveWaits();
// Finishes the save under way once the frames no longer go on without it; called every frame of
// a world room.
void SaveFile_PollSave(VVObjectBase* self);
// Loads SAVE_SLOT's saved game: its player file is read and checked at once, both world files
// (either may be entered from there) over the next frames (SaveFile_StepEntry); then the player
// (made when there is none) starts in the room it was saved in, whose world is kept for its
// chunk loader. A slot that is missing or damaged (a world the player file says was visited
// missing among them) is told to the player and changes nothing. Every file read is of the slot
// asked for, whatever SAVE_SLOT says by the time the world files are read, and the game then
// plays in that slot. Nothing is started while another road into a world is under way.
void SaveFile_LoadSlot(VVObjectBase* self);
// Starts the read slot with the existing player: its saved fields, then the room it was saved
// in, entered behind a black screen while the world loads; the game plays in the slot.
void SaveFile_StartSlot(VVObjectBase* self, const std::string& slot, const CValue& data);
// True when the world of the room may be entered: it is no world room, or its file is missing
// (the world is made anew) or reads back whole, and is then kept for the room's chunk loader; a
// damaged file is told to the player. Checked whole at once, for a road that cannot wait.
bool SaveFile_WorldEnterable(VVObjectBase* self, int32_t world);
// Tells the player that the way into the world is closed: its file could not be read.
void SaveFile_TellClosed(VVObjectBase* self, int32_t world);

// A road into a saved world that waits over frames, stepped by SaveFile_StepEntry each frame
// from the frame after it was asked for, and dropped when the room changes first. One runs at
// a time. What it waits for ended; `whole` says how: every world file read back whole, or the
// save was put in place.
using SaveFile_Then = void (*)(VVObjectBase* self, bool whole);
// Checks the slot's files of the worlds given (those that exist), in order, stopping at the
// first damaged one; a world of `visited` whose file is missing is damaged too. The file of
// world `kept` is kept for its chunk loader when all are whole. False (nothing started) while
// another road is under way.
bool SaveFile_CheckWorlds(VVObjectBase* self, const std::string& slot, std::vector<int32_t> worlds,
                          std::vector<int32_t> visited, int32_t kept, SaveFile_Then then);
// Waits for the save under way to be put in place.
bool SaveFile_AfterSave(VVObjectBase* self, SaveFile_Then then);
// True while a road waits.
bool SaveFile_EntryUnderWay();
// Works on the road under way for a slice of the frame.
void SaveFile_StepEntry(VVObjectBase* self);
// Takes the road under way to its end at once.
void SaveFile_FinishEntry(VVObjectBase* self);
// The checked world of the world file of the room about to be entered, kept so that the room's
// chunk loader restores it without reading the file again; one is kept at a time.
void SaveFile_KeepWorld(const std::string& name, std::unique_ptr<CCheckedWorld> world);
// The kept world when it is of the named file, else null; nothing is kept after.
std::unique_ptr<CCheckedWorld> SaveFile_TakeWorld(const std::string& name);
// Drops the kept world: the room is not entered after all.
void SaveFile_DropWorld();
// Drops the kept world when it is of the named file, which is being written again.
void SaveFile_DropWorldOf(const std::string& name);
// Shows the text to the player in the dialog box and prints it on the console.
void SaveFile_Tell(VVObjectBase* self, const std::string& text);

// Called after each of the four writes of a save (the world file and the player file beside
// the pair, then each of them put in place), with the write's number from 1; the test build
// stops a run there.
void SaveFile_SetStepHook(void (*hook)(int32_t step));
