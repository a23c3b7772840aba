// The element built-in tests' game data file.
#include "tests/layer/element_builtins_game.h"

#include "tests/layer/layer_game.h"
#include "tools/datafile/data_file_writer.h"

using namespace datafile;

// Writes a small data file in memory for the element tests: one sprite, one font and two rooms,
// added to a writer whose Build gives the bytes. The tests rely on the ids, names and numbers set
// here, so a change to one of them must be made there too.
std::vector<uint8_t> ElementGame_Build() {
    DataFileWriter w;
    w.Header().roomOrder = {0, 1};
    w.Header().windowWidth = 640;
    w.Header().windowHeight = 480;
    for (const char* name : kLayerGameCodeNames) {
        CodeEntry entry;
        entry.name = name;
        w.AddCode(entry);
    }
    SpriteRecord four;
    four.name = "spr_four";
    four.width = four.height = 8;
    // Each frame gets its own page entry, and the sprite keeps the entry's index. Four frames let
    // the tests see an index wrap: 5 becomes 1.
    for (int32_t frame = 0; frame < 4; ++frame) {
        PageEntryRecord entry;
        entry.width = entry.targetWidth = entry.frameWidth = 8;
        entry.height = entry.targetHeight = entry.frameHeight = 8;
        four.frames.push_back(int32_t(w.AddPageEntry(entry)));
    }
    w.AddSprite(four);
    FontRecord font;
    font.name = "fnt_a";
    font.faceName = "Sans";
    PageEntryRecord glyphs;
    glyphs.width = glyphs.targetWidth = glyphs.frameWidth = 8;
    glyphs.height = glyphs.targetHeight = glyphs.frameHeight = 8;
    font.pageEntry = int32_t(w.AddPageEntry(glyphs));
    w.AddFont(font);

    RoomRecord room;
    room.name = "rm_elements";
    RoomLayer back;
    back.name = "Back";
    back.id = 2;
    back.kind = 1;
    back.depth = 100;
    back.background.sprite = 0;
    back.background.index = 1;
    RoomLayer assets;
    assets.name = "Assets";
    assets.id = 3;
    assets.kind = 3;
    assets.depth = 10;
    RoomLayerSprite sprite;
    sprite.name = "Tree";
    sprite.sprite = 0;
    sprite.x = 5;
    // The top byte is set so that a test can see it dropped: the colour reads back as 0x123456.
    sprite.colour = 0x80123456;
    assets.sprites = {sprite};
    RoomLayerText text;
    // It shares the sprite's name, to show which of the two a search by name meets first.
    text.name = "Tree";
    text.text = "Hi";
    assets.texts = {text};
    RoomLayerTile tile;
    tile.sprite = 0;
    tile.width = tile.height = 8;
    assets.tiles = {tile, tile};
    // Only the x of 40 tells the second tile from the first.
    assets.tiles[1].x = 40;
    RoomLayer empty;
    empty.name = "Empty";
    empty.id = 4;
    empty.depth = 20;
    room.layers = {back, assets, empty};
    w.AddRoom(room);

    RoomRecord other;
    other.name = "rm_other";
    RoomLayer layer;
    layer.name = "Other";
    layer.id = 6;
    other.layers = {layer};
    w.AddRoom(other);
    return w.Build();
}
