// The layer tests' game data file.
#include "tests/layer/layer_game.h"

#include "tools/datafile/data_file_writer.h"

using namespace datafile;

namespace {

// Writes the games that the layer tests load, each returned as the bytes of a data file. Base
// makes what they share: the header, the code entries, a script, one tileset and three objects;
// each LayerGame_Build function then adds its own records and rooms and calls Build. Records refer
// to each other by the order of their insertion, so a builder's own tilesets start at index 1 and
// its own objects at 3. PictureCell and the two LayerGame_Collision functions compute cells and
// mask pixels, so the same rules can be called from outside.
constexpr uint32_t kDrawEvents[] = {0, 64, 72, 73, 74, 75, 76, 77};

RoomInstance Placed(int32_t object, int32_t id, int32_t x, int32_t y) {
    RoomInstance i;
    i.x = x;
    i.y = y;
    i.object = object;
    i.id = id;
    return i;
}

DataFileWriter Base() {
    DataFileWriter w;
    w.Header().lastObjectId = 100100;
    // One index for each room of LayerGame_Build; builders with a single room, such as
    // LayerGame_BuildTilemap, put {0} here instead.
    w.Header().roomOrder = {0, 1, 2, 3, 4};
    w.Header().windowWidth = 640;
    w.Header().windowHeight = 480;
    // The position of a name in the table becomes the index of its code entry, which the script
    // and the events below use.
    for (const char* name : kLayerGameCodeNames) {
        CodeEntry entry;
        entry.name = name;
        w.AddCode(entry);
    }
    w.AddScript({"scr_hook", 1});
    BackgroundRecord tiles;
    tiles.name = "ts_tiles";
    tiles.tileWidth = tiles.tileHeight = 16;
    tiles.tileCount = 10;
    tiles.tileColumns = 4;
    tiles.framesPerTile = 1;
    // The table has tileCount * framesPerTile entries; with one frame, each tile simply shows
    // itself.
    for (uint32_t tile = 0; tile < 10; ++tile)
        tiles.tiles.push_back(tile);
    w.AddBackground(tiles);
    ObjectRecord drawer;
    drawer.name = "obj_drawer";
    // Each of these events points at code entry 0, as Destroy does below, so the event numbers
    // tell the calls apart, as in the log line "1/0 100001".
    for (uint32_t subtype : kDrawEvents)
        drawer.events.push_back({8, subtype, 0});
    drawer.events.push_back({1, 0, 0}); // Destroy
    w.AddObject(drawer);
    ObjectRecord plain;
    plain.name = "obj_plain";
    w.AddObject(plain);
    // This object has no events of its own; what it reacts to comes from its parent.
    ObjectRecord child;
    child.name = "obj_child";
    child.parent = OBJ_DRAWER;
    w.AddObject(child);
    return w;
}

RoomRecord LayersRoom() {
    RoomRecord r;
    r.name = "rm_layers";
    // No layer of this room lists 100003, so it gets a dynamic layer when the room starts, which
    // uses up one layer id.
    r.instances = {Placed(OBJ_DRAWER, 100001, 10, 10), Placed(OBJ_PLAIN, 100002, 20, 20),
                   Placed(OBJ_PLAIN, 100003, 30, 30)};
    RoomLayer instances;
    instances.name = "Instances";
    instances.id = 3;
    // No instance 100009 is placed in the room, so this entry has nothing to refer to.
    instances.instances = {100001, 100002, 100009};
    RoomLayer back;
    back.name = "Back";
    back.id = 5;
    back.kind = 1;
    back.depth = 100;
    back.background.colour = 0x80FF0000;
    back.background.speed = 2;
    back.background.speedType = 1;
    RoomLayer tiles;
    tiles.name = "Tiles";
    tiles.id = 7;
    tiles.kind = 4;
    tiles.depth = 50;
    tiles.tilemap.width = 4;
    tiles.tilemap.height = 3;
    // Twelve cells fill the 4 x 3 map with the values 1 to 12. Cell 5 also carries the mirror bit
    // 0x10000000 and cell 6 the flip bit 0x20000000, so the flags can be told from the tile
    // number.
    for (uint32_t c = 1; c <= 12; ++c)
        tiles.tilemap.cells.push_back(c == 5 ? (c | 0x10000000) : c == 6 ? (c | 0x20000000) : c);
    RoomLayer assets;
    assets.name = "Assets";
    assets.id = 9;
    assets.kind = 3;
    assets.depth = 20;
    RoomLayerTile tile;
    tile.x = 4;
    tile.y = 8;
    tile.sprite = 2;
    tile.left = 16;
    tile.width = 16;
    tile.height = 16;
    tile.colour = 0x40123456;
    // The second tile is a copy that differs only in x, which is set in the next line.
    assets.tiles = {tile, tile};
    assets.tiles[1].x = 40;
    RoomLayerSprite sprite;
    sprite.name = "spr_a";
    sprite.sprite = 1;
    sprite.x = 7;
    sprite.imageIndex = 2;
    assets.sprites = {sprite};
    RoomLayerSequence sequence;
    sequence.name = "seq_a";
    sequence.sequence = 0;
    sequence.headPosition = 3;
    assets.sequences = {sequence};
    RoomLayerParticle particle;
    particle.name = "ps_a";
    particle.system = 0;
    assets.particles = {particle};
    RoomLayerText text;
    text.name = "txt_a";
    text.text = "Hello";
    text.font = 1;
    text.alignment = 0x0102;
    text.wrap = true;
    assets.texts = {text};
    RoomLayer glow;
    glow.name = "Glow";
    glow.id = 11;
    glow.kind = 6;
    glow.effectEnabled = true;
    glow.effectType = "fx_glow";
    // The first number of an entry is its type: 0 stands here with numbers written as text, 1 with
    // colours, once with "#" and once without, and 2 with a file name and a sprite name.
    // g_Strength comes twice with different values, so the order of the entries matters.
    glow.effectProperties = {{0, "g_Strength", "1.5"},      {0, "g_Strength", "2.5"},
                             {1, "g_Tint", "#FF0000FF"},    {1, "g_Plain", "FF00FF00"},
                             {2, "g_Texture", "noise.png"}, {2, "g_Sprite", "spr_a"}};
    RoomLayer odd;
    odd.name = "Odd";
    odd.id = 12;
    odd.kind = 5;
    odd.depth = 30;
    // The layers are not listed by depth: "Back" at 100 comes second and "Assets" at 20 fourth.
    // The order in the running room therefore has to come from sorting.
    r.layers = {instances, back, tiles, assets, glow, odd};
    return r;
}

RoomRecord ViewsRoom() {
    RoomRecord r;
    r.name = "rm_views";
    r.width = 1000;
    r.height = 500;
    r.flags = 1;
    RoomView left;
    left.visible = true;
    left.viewWidth = 320;
    left.viewHeight = 240;
    left.portWidth = 320;
    left.portHeight = 240;
    // The copy takes over the size and visibility, so only the positions differ. The views show x
    // from 0 to 319 and from 500 to 819, and their ports lie side by side across the window of
    // 640.
    RoomView right = left;
    right.viewX = 500;
    right.portX = 320;
    r.views = {left, right};
    // Each instance is inside one view only: x = 600 falls in the right one and x = 100 in the
    // left one.
    r.instances = {Placed(OBJ_DRAWER, 100010, 600, 100), Placed(OBJ_DRAWER, 100011, 100, 100)};
    RoomLayer instances;
    instances.name = "Instances";
    instances.id = 20;
    instances.instances = {100010};
    RoomLayer front;
    front.name = "Front";
    front.id = 21;
    front.depth = -10;
    front.instances = {100011};
    r.layers = {instances, front};
    return r;
}

// A page of 8 x 8 squares of kPictureQuadrants rows, from row `first` on, side by side: a
// "RAW " block of RGBA words, rows top first.
void AddQuadsPage(DataFileWriter& w, int32_t width, int32_t first) {
    std::vector<uint8_t> image;
    auto word = [&](uint32_t v) {
        for (int32_t i = 0; i < 4; ++i)
            image.push_back(uint8_t(v >> (8 * i)));
    };
    for (uint32_t v : {0x20574152u, uint32_t(width), 8u, 0u})
        word(v);
    // x / 8 picks the table row and the rest of the index the quadrant: with `first` 0, x = 13 and
    // y = 5 read row 1, entry 3. The width has to be a multiple of 8, and the table needs first +
    // width / 8 rows.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < width; ++x)
            word(kPictureQuadrants[first + x / 8][(y / 4) * 2 + (x % 8) / 4]);
    TexturePageRecord page;
    page.width = width;
    page.height = 8;
    page.image = image;
    w.AddTexturePage(page);
}

// ts_quads over a page of three 8 x 8 tiles of kPictureQuadrants; the record, not added yet.
BackgroundRecord QuadsTileset(DataFileWriter& w) {
    // The page and its entry go into the writer at once, but the tileset gets its index only when
    // the caller adds the returned record.
    AddQuadsPage(w, 24, 0);
    PageEntryRecord entry;
    entry.width = entry.targetWidth = entry.frameWidth = 24;
    entry.height = entry.targetHeight = entry.frameHeight = 8;
    const int32_t entryIndex = int32_t(w.AddPageEntry(entry));
    BackgroundRecord quads;
    quads.name = "ts_quads";
    quads.entry = entryIndex;
    quads.tileWidth = quads.tileHeight = 8;
    quads.tileColumns = 3;
    quads.framesPerTile = 1;
    quads.tileCount = 3;
    // The page starts at table row 0, so tile n shows the quadrants of row n.
    quads.tiles = {0, 1, 2};
    return quads;
}

} // namespace

std::vector<uint8_t> LayerGame_Build() {
    DataFileWriter w = Base();
    // The order of the AddRoom calls gives the numbers that tests pass to Enter: 0 rm_layers, 1
    // rm_views, 2 rm_plain, 3 rm_kept, 4 rm_follow.
    w.AddRoom(LayersRoom());
    w.AddRoom(ViewsRoom());
    RoomRecord plain;
    plain.name = "rm_plain";
    plain.format = 1;
    w.AddRoom(plain);
    RoomRecord kept;
    kept.name = "rm_kept";
    kept.persistent = true;
    kept.instances = {Placed(OBJ_PLAIN, 100020, 0, 0)};
    RoomLayer stay;
    stay.name = "Stay";
    stay.id = 30;
    stay.instances = {100020};
    kept.layers = {stay};
    w.AddRoom(kept);
    RoomRecord follow;
    follow.name = "rm_follow";
    follow.width = 1000;
    follow.height = 500;
    follow.flags = 1;
    RoomView view;
    view.visible = true;
    view.viewWidth = view.portWidth = 320;
    view.viewHeight = view.portHeight = 100;
    // The view follows obj_drawer, whose only instance stands at x = 600 in a room 1000 wide. The
    // view is 320 wide and sets no position of its own.
    view.object = OBJ_DRAWER;
    follow.views = {view};
    follow.instances = {Placed(OBJ_DRAWER, 100030, 600, 100)};
    RoomLayer walkers;
    walkers.name = "Walkers";
    walkers.id = 24;
    walkers.instances = {100030};
    follow.layers = {walkers};
    w.AddRoom(follow);
    return w.Build();
}

std::vector<uint8_t> LayerGame_BuildTilemap(int32_t width, int32_t height,
                                            const std::vector<uint8_t>& runs) {
    DataFileWriter w = Base();
    RoomRecord r;
    r.name = "rm_map";
    RoomLayer tiles;
    tiles.name = "Tiles";
    tiles.id = 1;
    tiles.kind = 4;
    tiles.tilemap.width = width;
    tiles.tilemap.height = height;
    // The runs are stored as the caller gives them and `cells` stays empty, so the bytes need not
    // agree with the width and height.
    tiles.tilemap.encoded = runs;
    r.layers = {tiles};
    w.AddRoom(r);
    w.Header().roomOrder = {0};
    return w.Build();
}

namespace {

// No other layer in these games has an id near this one, which lets MarkedEntry find the layer by
// searching the finished bytes.
constexpr int32_t kMarkedId = 0x5EED;

// Writes the low byte first, whatever the host's own order; the four bytes from `at` on must
// already exist, as the vector is not grown. GetU32 is its counterpart.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int32_t i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// The file offset of the layer entry whose id is the marked one.
size_t MarkedEntry(const std::vector<uint8_t>& bytes) {
    // The id is the second word of an entry and the kind the third, so a hit needs the marked id
    // followed by a value of at most 6; the entry then starts one word earlier. Starting at 4
    // keeps at - 4 from going below 0, and at + 8 keeps both reads inside the file. The step of 4
    // relies on entries lying on word boundaries.
    for (size_t at = 4; at + 8 <= bytes.size(); at += 4)
        if (GetU32(bytes, at) == kMarkedId && GetU32(bytes, at + 4) <= 6) return at - 4;
    return 0;
}

} // namespace

// Two of the faults can be expressed in the records and are set before Build. The others are
// counts and an offset that the writer works out itself, so they are patched into the finished
// bytes. The fixed distances from the entry, 40, 44 and 48, depend on the layout the writer gives
// a layer and must change with it.
std::vector<uint8_t> LayerGame_BuildFaulty(LayerGameFault fault) {
    DataFileWriter w = Base();
    RoomRecord r;
    r.name = "rm_bad";
    RoomLayer layer;
    layer.name = "Bad";
    layer.id = kMarkedId;
    layer.instances = {100001};
    if (fault == FAULT_RLE_PAST_IMAGE) {
        layer.kind = 4;
        // 2^15 by 2^15 is 2^30 cells, which at four bytes a cell makes 2^32 bytes, one more than
        // 32 bits can hold, while the encoded data is a single byte.
        layer.tilemap.width = 1 << 15;
        layer.tilemap.height = 1 << 15;
        layer.tilemap.encoded = {0x7F};
    }
    r.layers = {layer};
    // The second copy has the same id and the same instance list as the first.
    if (fault == FAULT_DUPLICATE_ID) r.layers.push_back(layer);
    w.AddRoom(r);
    w.Header().roomOrder = {0};
    std::vector<uint8_t> bytes = w.Build();
    const size_t entry = MarkedEntry(bytes);
    switch (fault) {
    case FAULT_LIST_COUNT:
        // The room's layer list is a count followed by the offsets of the entries. With one layer
        // it can be recognised as the word 1 just before the offset of the marked entry, and that
        // 1 is replaced by 2^28.
        for (size_t at = 4; at + 8 <= bytes.size(); at += 4)
            if (GetU32(bytes, at) == 1 && GetU32(bytes, at + 4) == entry)
                PutU32(bytes, at, 1u << 28);
        break;
    case FAULT_INSTANCE_COUNT:
        PutU32(bytes, entry + 48, 1u << 28);
        break;
    case FAULT_PROPERTY_COUNT:
        PutU32(bytes, entry + 44, 1u << 28);
        break;
    case FAULT_EFFECT_TYPE:
        // The offset of the type's text now points 16 bytes past the end of the file.
        PutU32(bytes, entry + 40, uint32_t(bytes.size()) + 16);
        break;
    // The faults set in the records above need no patch.
    default:
        break;
    }
    return bytes;
}

uint32_t PictureCell(int32_t column, int32_t row) {
    // One corner cell stays empty, so the room colour must show through there.
    if (column == 4 && row == 5) return 0;
    // Tiles 1 and 2 alternate like a chessboard, and the three flags follow the column and row in
    // different patterns, so that they meet in several combinations. Column 3, row 1 gives tile 1
    // with all three flags: 0x70000001.
    uint32_t cell = 1 + uint32_t((column + row) % 2);
    if (column % 2 == 1) cell |= 0x10000000;
    if (row == 1 || row == 4) cell |= 0x20000000;
    if (column == 2 || column == 3) cell |= 0x40000000;
    return cell;
}

std::vector<uint8_t> LayerGame_BuildPicture(bool shot) {
    DataFileWriter w = Base();
    w.Header().windowWidth = 64;
    w.Header().windowHeight = 48;
    w.Header().roomOrder = {0};
    // This adds the page and its entry now; the record itself is added near the end and becomes
    // tileset 1, after the one from Base.
    const BackgroundRecord quads = QuadsTileset(w);
    RoomRecord r;
    r.name = "rm_picture";
    r.width = 48;
    r.height = 48;
    r.colour = kPictureRoomColour;
    r.flags = 1;
    RoomView left;
    left.visible = true;
    left.viewWidth = left.portWidth = 32;
    left.viewHeight = left.portHeight = 48;
    // The views are 32 wide and start at 0 and 16, so the room's columns 16 to 31 are seen twice;
    // the ports fill the window of 64 without a gap.
    RoomView right = left;
    right.viewX = 16;
    right.portX = 32;
    r.views = {left, right};
    RoomLayer tiles;
    tiles.name = "Tiles";
    tiles.id = 1;
    tiles.kind = 4;
    tiles.tilemap.tileset = 1;
    // Five tiles of 8 pixels cover 40 of the room's 48 pixels in width, so a strip at the right
    // keeps the room colour; the six rows fill the height exactly.
    tiles.tilemap.width = 5;
    tiles.tilemap.height = 6;
    for (int32_t row = 0; row < 6; ++row)
        for (int32_t column = 0; column < 5; ++column)
            tiles.tilemap.cells.push_back(PictureCell(column, row));
    r.layers = {tiles};
    if (shot) {
        w.Header().gameName = "LayerShot";
        CodeEntry entry;
        entry.name = kPictureShotCodeName;
        // The entry comes after those of Base, so its index is taken from AddCode rather than
        // written as a number.
        const int32_t code = int32_t(w.AddCode(entry));
        ObjectRecord camera;
        camera.name = "obj_camera";
        camera.events = {{8, 75, code}};
        w.AddObject(camera);
        // Object 3 is obj_camera, the first one added after the three of Base.
        r.instances = {Placed(3, 100001, 0, 0)};
        RoomLayer instances;
        instances.name = "Instances";
        instances.id = 2;
        instances.instances = {100001};
        r.layers.push_back(instances);
    }
    w.AddBackground(quads);
    w.AddRoom(r);
    return w.Build();
}

std::vector<uint8_t> LayerGame_BuildElements(float backgroundIndex) {
    DataFileWriter w = Base();
    w.Header().windowWidth = 64;
    w.Header().windowHeight = 48;
    w.Header().roomOrder = {0};
    // Sixteen pixels hold two squares, from table rows 1 and 2, one for each frame of the sprite.
    AddQuadsPage(w, 16, 1);
    SpriteRecord quads;
    quads.name = "spr_quads";
    quads.width = quads.height = 8;
    quads.bboxRight = quads.bboxBottom = 7;
    quads.collisionKind = 0;
    for (int16_t frame = 0; frame < 2; ++frame) {
        PageEntryRecord entry;
        // Frame 0 starts at x = 0 of the page and frame 1 at x = 8.
        entry.x = int16_t(8 * frame);
        entry.width = entry.targetWidth = entry.frameWidth = 8;
        entry.height = entry.targetHeight = entry.frameHeight = 8;
        quads.frames.push_back(int32_t(w.AddPageEntry(entry)));
    }
    w.AddSprite(quads);
    ObjectRecord sprited;
    sprited.name = "obj_sprited";
    sprited.sprite = 0;
    w.AddObject(sprited);

    RoomRecord r;
    r.name = "rm_elements";
    r.width = 64;
    r.height = 48;
    r.colour = kPictureRoomColour;
    r.instances = {Placed(3, 100001, kElementsInstanceX, kElementsInstanceY)};
    RoomLayer back;
    back.name = "Back";
    back.id = 1;
    back.kind = 1;
    back.depth = 100;
    back.background.sprite = 0;
    back.background.htiled = back.background.vtiled = true;
    // The index is a float and is stored as given, so a caller can also choose a value between two
    // frames.
    back.background.index = backgroundIndex;
    RoomLayer assets;
    assets.name = "Assets";
    assets.id = 2;
    assets.kind = 3;
    assets.depth = 50;
    RoomLayerSprite sprite;
    sprite.name = "big";
    sprite.sprite = 0;
    sprite.x = kElementsSpriteX;
    sprite.y = kElementsSpriteY;
    sprite.xScale = sprite.yScale = 2;
    assets.sprites = {sprite};
    RoomLayerTile tile;
    tile.sprite = 0;
    tile.x = kElementsTileX;
    tile.y = kElementsTileY;
    // Left 4 with width 4 takes the right half of the 8 pixel wide sprite.
    tile.left = 4;
    tile.width = 4;
    tile.height = 8;
    assets.tiles = {tile};
    RoomLayer things;
    things.name = "Things";
    things.id = 3;
    things.instances = {100001};
    RoomLayer texts;
    texts.name = "Texts";
    texts.id = 4;
    texts.kind = 3;
    texts.depth = -10;
    texts.xOffset = 100;
    RoomLayerText text;
    text.name = "label";
    text.x = kElementsTextX;
    text.y = kElementsTextY;
    text.text = "HH";
    // The copy keeps whatever is not set again here. Only this text wraps and has a frame, a
    // square of kElementsClipSize, so it alone can be cut at an edge.
    RoomLayerText clipped = text;
    clipped.name = "clipped";
    clipped.x = kElementsClipX;
    clipped.y = kElementsClipY;
    clipped.text = "HHHH HHHH HHHH";
    clipped.wrap = true;
    clipped.frameWidth = clipped.frameHeight = float(kElementsClipSize);
    texts.texts = {text, clipped};
    r.layers = {back, assets, things, texts};
    w.AddRoom(r);
    return w.Build();
}

std::vector<uint8_t>
LayerGame_BuildEffects(const std::vector<std::pair<std::string, std::string>>& effects) {
    DataFileWriter w = Base();
    w.Header().roomOrder = {0};
    // The JSON goes in unchecked, so a test can pass broken text, and the name stored beside it
    // need not be the one inside. The effects keep the order of the list.
    for (const auto& [name, json] : effects)
        w.AddEffect({name, json});
    w.AddRoom(LayersRoom());
    return w.Build();
}

std::vector<uint8_t> LayerGame_BuildBench() {
    DataFileWriter w = Base();
    w.Header().windowWidth = 1280;
    w.Header().windowHeight = 720;
    w.Header().roomOrder = {0};
    std::vector<uint8_t> image;
    auto word = [&](uint32_t v) {
        for (int32_t i = 0; i < 4; ++i)
            image.push_back(uint8_t(v >> (8 * i)));
    };
    for (uint32_t v : {0x20574152u, 256u, 16u, 0u})
        word(v);
    // Red, green and blue share one word: y * 16 reaches at most 240 and x at most 255, so neither
    // spills into the next byte, and the top byte stays 0xFF.
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 256; ++x)
            word(0xFF000000 | (x << 8) | (y * 16));
    TexturePageRecord page;
    page.width = 256;
    page.height = 16;
    page.image = image;
    w.AddTexturePage(page);
    PageEntryRecord entry;
    entry.width = entry.targetWidth = entry.frameWidth = 256;
    entry.height = entry.targetHeight = entry.frameHeight = 16;
    BackgroundRecord tiles;
    tiles.name = "ts_bench";
    tiles.entry = int32_t(w.AddPageEntry(entry));
    tiles.tileWidth = tiles.tileHeight = 16;
    tiles.tileColumns = 16;
    tiles.framesPerTile = 1;
    tiles.tileCount = 16;
    for (uint32_t t = 0; t < 16; ++t)
        tiles.tiles.push_back(t);
    w.AddBackground(tiles);
    RoomRecord r;
    r.name = "rm_bench";
    r.width = r.height = 4096;
    r.flags = 1;
    RoomView view;
    view.visible = true;
    view.viewWidth = view.portWidth = 1280;
    view.viewHeight = view.portHeight = 720;
    r.views = {view};
    RoomLayer map;
    map.name = "Map";
    map.id = 1;
    map.kind = 4;
    map.depth = 100;
    map.tilemap.tileset = 1;
    // 256 cells of 16 pixels make 4096, the size of the room, so the map fills it.
    map.tilemap.width = map.tilemap.height = 256;
    // The tile number runs from 1 to 15 and is never 0. Every 7th cell is mirrored and every 11th
    // has the flag 0x40000000: i = 77 gives 1 + 2 = 3 with both, 0x50000003.
    for (uint32_t i = 0; i < 256u * 256u; ++i)
        map.tilemap.cells.push_back((1 + i % 15) | (i % 7 == 0 ? 0x10000000u : 0u) |
                                    (i % 11 == 0 ? 0x40000000u : 0u));
    RoomLayer a, b;
    a.name = "A";
    a.id = 2;
    b.name = "B";
    b.id = 3;
    b.depth = -10;
    // The instances go by turns to layers A and B, 2500 each. The factors scatter them over the
    // room and the remainder keeps them inside it: i = 200 stands at (3304, 1816).
    for (int32_t i = 0; i < 5000; ++i) {
        const int32_t id = 100001 + i;
        r.instances.push_back(Placed(OBJ_PLAIN, id, (i * 37) % 4096, (i * 91) % 4096));
        (i % 2 ? b : a).instances.push_back(id);
    }
    r.layers = {map, a, b};
    w.AddRoom(r);
    return w.Build();
}

// A fixed rule instead of a drawn mask, so the expected answer for a pixel can be computed: (0, 0)
// gives 0 and is solid, (1, 0) gives 7 % 5 = 2 and is not, (1, 1) gives 11 % 5 = 1 and is solid.
bool LayerGame_CollisionPixel(int32_t x, int32_t y) {
    return (x * 7 + y * 3 + x * y) % 5 < 2;
}

// The turns are a number from 0 to 3 in the two top bits, above the flip and mirror bits, so the
// parts never overlap. Column 1, row 2 gives tile 13 % 8 = 5, mirrored, flipped and turned once:
// 0x70000005.
uint32_t LayerGame_CollisionCell(int32_t column, int32_t row) {
    const uint32_t tile = uint32_t(column * 3 + row * 5) % 8;
    const uint32_t mirror = (column + row) % 3 == 0 ? 0x10000000u : 0u;
    const uint32_t flip = column % 2 ? 0x20000000u : 0u;
    const uint32_t turns = uint32_t(column + 2 * row) % 4;
    return tile | mirror | flip | (turns << 30);
}

std::vector<uint8_t> LayerGame_BuildCollision() {
    DataFileWriter w = Base();
    std::vector<std::string> pattern, full(8, std::string(16, '#'));
    for (int32_t y = 0; y < 8; ++y) {
        std::string row;
        for (int32_t x = 0; x < 16; ++x)
            row += LayerGame_CollisionPixel(x, y) ? '#' : '.';
        pattern.push_back(row);
    }
    // Expects `height` rows of `width` characters, where the mask spans the whole sprite and its
    // edges are inclusive. The frame index -1 refers to no page entry, so these sprites have a
    // shape but no picture.
    auto sprite = [](const char* name, int32_t width, int32_t height, int32_t kind,
                     const std::vector<std::string>& rows) {
        SpriteRecord s;
        s.name = name;
        s.width = width;
        s.height = height;
        s.bboxRight = width - 1;
        s.bboxBottom = height - 1;
        s.collisionKind = kind;
        s.frames = {-1};
        s.masks = {Sprite_PackMask(rows, 0, 0, width - 1, height - 1)};
        return s;
    };
    // The order fixes the indices used further down: 0 spr_tiles and 1 spr_boxes are masks of the
    // tilesets, 2 spr_probe and 3 spr_block belong to the objects.
    w.AddSprite(sprite("spr_tiles", 16, 8, 1, pattern));
    w.AddSprite(sprite("spr_boxes", 16, 8, 0, full));
    SpriteRecord probe =
        sprite("spr_probe", 5, 3, 1, {kCollisionProbe[0], kCollisionProbe[1], kCollisionProbe[2]});
    probe.xOrigin = 2;
    probe.yOrigin = 1;
    w.AddSprite(probe);
    // The same size and origin as the probe, but with a full mask and the other collision kind, so
    // results differ by shape alone.
    SpriteRecord block = sprite("spr_block", 5, 3, 0, {"#####", "#####", "#####"});
    block.xOrigin = 2;
    block.yOrigin = 1;
    w.AddSprite(block);
    // Both tilesets cut their 16 x 8 mask sprite into 4 x 4 tiles, four columns by two rows, which
    // makes the eight tiles. They differ only in name and mask sprite.
    for (int32_t mask = 0; mask < 2; ++mask) {
        BackgroundRecord ts;
        ts.name = mask == 0 ? "ts_precise" : "ts_box";
        ts.tileWidth = ts.tileHeight = 4;
        ts.tileCount = 8;
        ts.tileColumns = 4;
        ts.framesPerTile = 2;
        ts.frameTime = 100000;
        ts.maskSprite = mask;
        // With two frames per tile the table holds pairs, so tile t has its entries at 2 * t and 2
        // * t + 1. In the second frame tile 3 becomes tile 0 and tile 5 becomes tile 6; the others
        // stay as they are.
        for (uint32_t tile = 0; tile < 8; ++tile) {
            ts.tiles.push_back(tile);
            ts.tiles.push_back(tile == 3 ? 0 : tile == 5 ? 6 : tile);
        }
        w.AddBackground(ts);
    }
    ObjectRecord probeObject;
    probeObject.name = "obj_probe";
    probeObject.sprite = 2;
    w.AddObject(probeObject);
    ObjectRecord blockObject;
    blockObject.name = "obj_block";
    blockObject.sprite = 3;
    w.AddObject(blockObject);

    RoomRecord r;
    r.name = "rm_collide";
    r.width = 128;
    r.height = 96;
    // Objects 3 and 4 are obj_probe and obj_block, the first two added after those of Base.
    r.instances = {Placed(3, 100001, 0, 0), Placed(4, 100002, 0, 0)};
    // Both maps have the same cells at the same offset, and tileset 1 + i skips the one from Base.
    // Any difference between them in a collision result comes from the mask.
    for (int32_t i = 0; i < 2; ++i) {
        RoomLayer map;
        map.name = i == 0 ? "Precise" : "Boxes";
        map.id = 1 + i;
        map.kind = 4;
        map.depth = 10 + i;
        map.xOffset = float(kCollisionOrigin[0]);
        map.yOffset = float(kCollisionOrigin[1]);
        map.tilemap.tileset = 1 + i;
        map.tilemap.width = kCollisionColumns;
        map.tilemap.height = kCollisionRows;
        for (int32_t row = 0; row < kCollisionRows; ++row)
            for (int32_t column = 0; column < kCollisionColumns; ++column)
                map.tilemap.cells.push_back(LayerGame_CollisionCell(column, row));
        r.layers.push_back(map);
    }
    RoomLayer things;
    things.name = "Things";
    things.id = 3;
    things.instances = {100001, 100002};
    r.layers.push_back(things);
    w.AddRoom(r);
    return w.Build();
}

namespace {

const char* const kPathsVertex = R"(#version 330 core
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TextureCoord;
uniform mat4 lf_Matrices[5];
out vec2 v_Uv;
void main() {
    gl_Position = lf_Matrices[4] * vec4(in_Position, 1.0);
    v_Uv = in_TextureCoord;
}
)";

// Inverts the colour and keeps the alpha, so red (1, 0, 0) becomes cyan (0, 1, 1) and a pixel
// shows whether the shader was in use.
const char* const kPathsInvert = R"(#version 330 core
in vec2 v_Uv;
uniform sampler2D lf_BaseTexture;
out vec4 out_Colour;
void main() {
    vec4 base = texture(lf_BaseTexture, v_Uv);
    out_Colour = vec4(vec3(1.0) - base.rgb, base.a);
}
)";

} // namespace

std::vector<uint8_t> LayerGame_BuildPaths() {
    DataFileWriter w = Base();
    w.Header().windowWidth = 64;
    w.Header().windowHeight = 48;
    w.Header().roomOrder = {0};
    // QuadsTileset first puts its page and entry into the same writer; the record it returns then
    // becomes tileset 1.
    w.AddBackground(QuadsTileset(w));
    w.AddShader({"sh_invert", 1, kPathsVertex, kPathsInvert, "", ""});
    RoomRecord r;
    r.name = "rm_paths";
    r.width = 64;
    r.height = 48;
    r.colour = kPictureRoomColour;
    r.instances = {Placed(OBJ_DRAWER, 100001, 0, 0)};
    RoomLayer tiles;
    tiles.name = "Tiles";
    tiles.id = 1;
    tiles.kind = 4;
    tiles.depth = 50;
    tiles.tilemap.tileset = 1;
    tiles.tilemap.width = 2;
    tiles.tilemap.height = 1;
    // Tile 1 twice gives a strip of 16 x 8 pixels, with the same quadrants repeated after 8
    // pixels.
    tiles.tilemap.cells = {1, 1};
    RoomLayer walkers;
    walkers.name = "Walkers";
    walkers.id = 2;
    walkers.instances = {100001};
    r.layers = {tiles, walkers};
    w.AddRoom(r);
    return w.Build();
}
