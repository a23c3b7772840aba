// The layer tests' game: its data file, built with the data-file writer. Kept apart from the
// tests: the writer's records and the runner's classes share names.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The names of the code rows, in the order of the compiled code table: an event that logs
// itself and the script 0 scr_hook.
inline constexpr const char* kLayerGameCodeNames[] = {"lfc_Object_log", "lfc_Script_scr_hook"};

// Tileset 0 ts_tiles: 10 tiles of 16 x 16 in 4 columns, one frame each.
// Objects: 0 obj_drawer logs its draw-family events and its Destroy event; 1 obj_plain has none;
// 2 obj_child's parent is obj_drawer.
enum LayerGameObject : int32_t { OBJ_DRAWER = 0, OBJ_PLAIN = 1, OBJ_CHILD = 2 };

// Room 0 rm_layers (640 x 480, format 2), layers in file order:
//   "Instances" id 3 depth 0: instances 100001 (obj_drawer), 100002 (obj_plain), 100009 (not
//   placed); "Back" id 5 depth 100: background, colour 0x80FF0000, sprite -1; "Tiles" id 7
//   depth 50: tilemap of tileset 0, 4 x 3 cells 1..12 with cell 5 mirrored and cell 6 flipped;
//   "Assets" id 9 depth 20: two tiles, a sprite, a sequence, a particle system and a text item;
//   "Glow" id 11 depth 0, effect layer "fx_glow" with properties; "Odd" id 12 kind 5 depth 30.
//   Placed: 100001 obj_drawer, 100002 obj_plain, 100003 obj_plain (on no listed layer).
// Room 1 rm_views (1000 x 500): views enabled, view 0 (0, 0, 320, 240) port (0, 0, 320, 240),
//   view 1 (500, 0, 320, 240) port (320, 0, 320, 240); placed 100010 obj_drawer at (600, 100)
//   on layer "Instances" id 20 (depth 0) and 100011 obj_drawer at (100, 100) on "Front" id 21
//   (depth -10).
// The game's window is 640 x 480.
// Room 2 rm_plain: format 1 with a layer list that must not be read.
// Room 3 rm_kept: persistent, layer "Stay" id 30 holding 100020 obj_plain.
// Room 4 rm_follow (1000 x 500): views enabled, view 0 (0, 0, 320, 100) on the same port,
//   borders 32, no speed limit, following obj_drawer; 100030 obj_drawer at (600, 100) on
//   "Walkers" id 24.
std::vector<uint8_t> LayerGame_Build();

// Variants whose layer data is malformed, one per fault.
enum LayerGameFault {
    FAULT_LIST_COUNT,     // the layer list's count runs past the image
    FAULT_INSTANCE_COUNT, // an instance list's count runs past the image
    FAULT_RLE_PAST_IMAGE, // a tilemap's runs end past the image
    FAULT_PROPERTY_COUNT, // the effect property count runs past the image
    FAULT_DUPLICATE_ID,   // two layers of one room share an id
    FAULT_EFFECT_TYPE,    // the effect type name lies outside the file
};
std::vector<uint8_t> LayerGame_BuildFaulty(LayerGameFault fault);

// A room with one tilemap layer whose cells are given already encoded.
std::vector<uint8_t> LayerGame_BuildTilemap(int32_t width, int32_t height,
                                            const std::vector<uint8_t>& runs);

// The first picture: a 64 x 48 window; tileset 1 "ts_quads" on a 24 x 8 page of RAW pixels
// (three 8 x 8 tiles side by side: tile 0 grey, tiles 1 and 2 of four coloured 4 x 4
// quadrants, kPictureQuadrants, top-left, top-right, bottom-left, bottom-right); room 0 of
// 48 x 48 in colour kPictureRoomColour with a tilemap layer of 5 x 6 cells (kPictureCell) and
// two views: (0, 0, 32, 48) on port (0, 0, 32, 48) and (16, 0, 32, 48) on port (32, 0, 32, 48).
inline constexpr uint32_t kPictureRoomColour = 0x804020; // 0xBBGGRR
inline constexpr uint32_t kPictureQuadrants[3][4] = {
    {0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080},
    {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF}, // RGBA words: red, green, blue, white
    {0xFF00FFFF, 0xFFFFFF00, 0xFFFF00FF, 0xFF000000}, // yellow, cyan, magenta, black
};
// The cell of column c and row r: tile 1 + (c + r) % 2 with mirror on odd columns, flip on
// rows 1 and 4, rotate on columns 2 and 3; the cell (4, 5) is empty.
uint32_t PictureCell(int32_t column, int32_t row);
// With `shot` the game is "LayerShot" and room 0 also holds, on a layer "Instances" of depth 0,
// an instance of object 3 "obj_camera" whose Draw GUI End event is the compiled code row 1,
// kPictureShotCodeName.
inline constexpr const char* kPictureShotCodeName = "lfc_Object_obj_camera_Draw_75";
std::vector<uint8_t> LayerGame_BuildPicture(bool shot = false);

// The element picture: a 64 x 48 window and a room of the same size without views, in colour
// kPictureRoomColour; sprite 0 "spr_quads" of two 8 x 8 frames (kPictureQuadrants rows 1 and 2)
// with origin (0, 0) on a 16 x 8 page; object 3 "obj_sprited" shows it and has no Draw event.
// Layers from the deepest: "Back" a background of spr_quads tiled both ways at the given image
// index (frame 1 by default); "Assets" a sprite element of frame 0 at (20, 12) scaled by 2 and
// a tile element of the frame's right half (left 4, top 0, 4 x 8) at (44, 4); "Things" an
// obj_sprited instance at (4, 36); "Texts"
// (depth -10, x offset 100) a white text item "HH" in the built-in font at (40, 30) and a wrapped
// one "HHHH HHHH HHHH" whose 6 x 6 frame at (8, 18) it overflows.
inline constexpr int32_t kElementsSpriteX = 20, kElementsSpriteY = 12;
inline constexpr int32_t kElementsTileX = 44, kElementsTileY = 4;
inline constexpr int32_t kElementsInstanceX = 4, kElementsInstanceY = 36;
inline constexpr int32_t kElementsTextX = 40, kElementsTextY = 30;
inline constexpr int32_t kElementsClipX = 8, kElementsClipY = 18, kElementsClipSize = 6;
std::vector<uint8_t> LayerGame_BuildElements(float backgroundIndex = 1);

// The paths game: a 64 x 48 window; tileset 1 "ts_quads" as in the first picture; shader 0
// "sh_invert" shows 1 - the texture's colour; room 0 of 64 x 48 without views in colour
// kPictureRoomColour: layer "Tiles" (id 1, depth 50) with a 2 x 1 tilemap of tile 1 at (0, 0),
// and layer "Walkers" (id 2, depth 0) holding 100001 obj_drawer at (0, 0).
std::vector<uint8_t> LayerGame_BuildPaths();

// The layer game with layer-effect definitions (name, JSON text) in its FEDS chunk.
std::vector<uint8_t>
LayerGame_BuildEffects(const std::vector<std::pair<std::string, std::string>>& effects);

// The benchmark's game: a 1280 x 720 window; tileset 1 of 16 x 16 tiles from a 256 x 16 page;
// room 0 of 4096 x 4096 with one view and port of 1280 x 720, a 256 x 256 tilemap of every
// tile in turn (flags mixed in), and 5,000 obj_plain instances on the layers "A" and "B".
std::vector<uint8_t> LayerGame_BuildBench();

// The collision game: tilesets of 4 x 4 tiles cut from 16 x 8 sprites (tile positions 0 to 7):
// 1 ts_precise over sprite 0 spr_tiles (precise, its mask the pattern of
// LayerGame_CollisionPixel) and 2 ts_box over sprite 1 spr_boxes (rectangle, full mask); both
// have 8 tiles of two frames, every tile showing itself in both frames except tile 3, which shows
// nothing in frame 1, and tile 5, which shows tile 6 in frame 1. Sprite 2 spr_probe (5 x 3,
// origin (2, 1), precise, mask kCollisionProbe) is shown by object 3 obj_probe; sprite 3
// spr_block (5 x 3, origin (2, 1), rectangle) by object 4 obj_block. Room 0 (128 x 96) holds the
// layer "Precise" (id 1, offset (3, 2)) with a tilemap of ts_precise and the layer "Boxes" (id 2,
// offset (3, 2)) with one of ts_box, both 6 x 5 cells of LayerGame_CollisionCell, and the
// instances 100001 obj_probe and 100002 obj_block at (0, 0) on the layer "Things" (id 3).
inline constexpr int32_t kCollisionColumns = 6, kCollisionRows = 5, kCollisionOrigin[2] = {3, 2};
inline constexpr const char* kCollisionProbe[3] = {".#...", "#####", "..#.#"};
bool LayerGame_CollisionPixel(int32_t x, int32_t y);
uint32_t LayerGame_CollisionCell(int32_t column, int32_t row);
std::vector<uint8_t> LayerGame_BuildCollision();
