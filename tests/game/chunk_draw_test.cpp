// The chunks' autotiling and drawing, run by the game probe ("chunk_draw") on a world of four
// chunks built from a tile pattern: the tile-set frames against the layouts the sprite sheets are
// drawn for, neighbours across chunk borders, the painted surfaces against the sprite sheets'
// own PNGs, when surfaces are repainted, and where the renderer shows the tile selector.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/python_run.h"

namespace {

using Facts = std::map<std::string, std::vector<std::string>>;

// Stands for "nothing there" in the floor and wall fields of a tile, and comes back as the text
// "-4" where the probe reports a surface that is gone.
constexpr int kNoone = -4;
// In tiles, so the four chunks of eight by eight form a two by two square.
constexpr int kWorld = 16;
constexpr int kChunkTiles = 8;

// Neighbour names as the sheets write them.
enum Side { U, UR, R, DR, D, DL, L, UL, SIDE_COUNT };
// Indexed by Side, so the order must match the enum: SidesMask turns a name's index into its bit.
const char* const kSideNames[SIDE_COUNT] = {"U", "UR", "R", "DR", "D", "DL", "L", "UL"};
// Column and row step to each neighbour, in the enum's order. Rows grow downwards, so up is -1.
const int kSideStep[SIDE_COUNT][2] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                      {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};

// The water blob set: each frame with the neighbour sets (water on, "+"-joined) it is shown for.
const std::map<int, std::vector<std::string>> kWaterLayout = {
    {0,
     {"U+UR+R+DR+D+DL+L+UL", "U+UR+R+D", "U+R+DR+D+L", "U+UR+R+DR+D+L", "U+R+D+DL+L",
      "U+R+DR+D+DL+L"}},
    {1, {"U+UR+R+DR+D+DL+L"}},
    {2, {"U+R+D+DL+L+UL", "U+R+DR+D+DL+L+UL"}},
    {3, {"U+R+D+L+UL"}},
    {4, {"U+UR+R+D+DL+L+UL"}},
    {5, {"U+UR+R+D+DL+L"}},
    {6, {"U+R+DR+D+L+UL"}},
    {8, {"U+UR+R+DR+D+L+UL"}},
    {12, {"U+R+L+UL", "U+UR+R+D+L+UL"}},
    {13, {"U+UR+R+D+L"}},
    {15, {"U+R+D+L"}},
    {16, {"U+R+DR+D", "U+UR+R+DR+D"}},
    {19, {"U+R+D"}},
    {20, {"R+DR+D+L", "R+D+DL+L", "R+DR+D+DL+L"}},
    {23, {"R+D+L"}},
    {24, {"U+D+L+UL", "U+D+DL+L+UL"}},
    {26, {"R+L", "U+D+DL+L"}},
    {27, {"U+D+L"}},
    {28, {"U+UR+R+L", "U+UR+R+L+UL"}},
    {32, {"U+R+L"}},
    {33, {"U+D"}},
    {34, {"R+DR+D"}},
    {35, {"R+D"}},
    {36, {"D+DL+L"}},
    {37, {"D+L"}},
    {38, {"U+L+UL"}},
    {39, {"U+L"}},
    {40, {"U+UR+R"}},
    {41, {"U+R"}},
    {42, {"D"}},
    {43, {"R"}},
    {44, {"U"}},
    {45, {"L"}},
    {46, {""}},
};
// The wall set: frame i joins these sides.
const char* const kWallLayout[16] = {"",      "U",     "D",     "R",      "L",   "U+D",
                                     "R+L",   "U+L",   "D+L",   "U+R",    "D+R", "U+D+R",
                                     "D+R+L", "U+D+L", "U+R+L", "U+D+R+L"};
// The wood floor's patch frames by the flags (up 1, down 2, right 4, left 8).
const int kPatchFrames[16] = {9, 9, 9, 9, 9, 6, 0, 3, 9, 8, 2, 5, 9, 7, 1, 4};

// Turns a "+"-joined list into a bit mask with one bit per Side. "U+UR+R" gives 1 + 2 + 4 = 7. An
// empty string yields no names and so mask 0, the tile without neighbours. A name that is not in
// kSideNames adds no bit.
int SidesMask(const std::string& sides) {
    int mask = 0;
    std::stringstream in(sides);
    for (std::string name; std::getline(in, name, '+');)
        for (int s = 0; s < SIDE_COUNT; ++s)
            if (name == kSideNames[s]) mask |= 1 << s;
    return mask;
}

// Looks the mask up by building every listed set's mask again, lowest frame first. The mask must
// already be reduced by WaterSides, because the layout lists no corner without both its sides. An
// unlisted mask is noted as a failure and gives -1, and the test goes on.
int WaterFrame(int sides) {
    for (const auto& [frame, sets] : kWaterLayout)
        for (const std::string& set : sets)
            if (SidesMask(set) == sides) return frame;
    ADD_FAILURE() << "no water frame shows sides " << sides;
    return -1;
}

// Here the frame number is the index in kWallLayout. The sixteen entries cover each combination of
// the four sides, so a mask with a corner bit finds nothing and gives -1.
int WallFrame(int sides) {
    for (int frame = 0; frame < 16; ++frame)
        if (SidesMask(kWallLayout[frame]) == sides) return frame;
    return -1;
}

// The water sides from neighbour flags, a corner only with both its sides.
int WaterSides(const bool same[SIDE_COUNT]) {
    // Sides go in first, then the corners that count. With U, UR and DR set but R clear, both
    // corners are dropped and the mask is U alone, which is frame 44. This reduction brings the
    // 256 flag combinations down to the 47 sets of kWaterLayout.
    int sides = 0;
    for (Side s : {U, R, D, L})
        if (same[s]) sides |= 1 << s;
    // Each row is a corner followed by the two sides it lies between.
    const Side corners[4][3] = {{UR, U, R}, {DR, D, R}, {DL, D, L}, {UL, U, L}};
    for (const auto& c : corners)
        if (same[c[0]] && same[c[1]] && same[c[2]]) sides |= 1 << c[0];
    return sides;
}

// What one pattern symbol puts on a tile. Several properties may be set at once: 'T' is water, has
// a wood floor and is tilled, which puts the order of precedence in ExpectedChunk to the test.
struct TileKind {
    char symbol;
    // The ground's sprite and the sprite of a floor laid on it. Water joins by the first, floor
    // patches by the second.
    int sprite, floor;
    bool water;
    // The wall's sprite, which is also its kind when walls join, and its remaining life. '#', '2'
    // and '1' differ in life alone and so join each other, while '%' is another kind. Without a
    // wall the life is -1.
    int wall, life;
    bool tilled;
};

// The probe's pattern legend.
const TileKind kKinds[] = {
    {'.', 39, kNoone, false, kNoone, -1, false}, {'s', 75, kNoone, false, kNoone, -1, false},
    {'~', 93, kNoone, true, kNoone, -1, false},  {'#', 5, kNoone, false, 7, 3, false},
    {'2', 5, kNoone, false, 7, 2, false},        {'1', 5, kNoone, false, 7, 1, false},
    {'%', 5, kNoone, false, 0, 1, false},        {'=', 38, 89, false, kNoone, -1, false},
    {'t', 39, kNoone, false, kNoone, -1, true},  {'T', 93, 89, true, kNoone, -1, true},
};

// Sprite numbers used in kKinds and ExpectedChunk, with the names the surface jobs refer to them
// by. Layer looks them up with at(), which throws for a missing number, so a new sprite in the
// legend needs an entry here.
const std::map<int, const char*> kSpriteNames = {
    {0, "spr_wall_soft"},     {5, "spr_floor_cave"},    {7, "spr_wall_stone"},
    {38, "spr_floor_forest"}, {39, "spr_floor_plains"}, {75, "spr_floor_sand"},
    {86, "spr_wall_cracks"},  {89, "spr_floor_wood"},   {90, "spr_floor_tilled"},
    {93, "spr_water_a"},      {95, "spr_water_b"},
};

// An independent model of the probe's world. It works frames out from the pattern and the layout
// tables above, so the game's answers are compared with the sheets and not with the game's own
// code.
class World {
  public:
    explicit World(const std::vector<std::string>& rows) : m_rows(rows) {}

    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < kWorld && y < kWorld; }
    // Rows come first in the pattern, hence [y][x]. The position must be inside the world, as
    // nothing is checked here. An unknown symbol fails the test but returns plains, so that the
    // caller can carry on.
    const TileKind& At(int x, int y) const {
        for (const TileKind& k : kKinds)
            if (k.symbol == m_rows[y][x]) return k;
        ADD_FAILURE() << "unknown tile " << m_rows[y][x];
        return kKinds[0];
    }

    // Flags of the eight neighbours that pass `same`; whether all of them exist.
    template <class Same> bool Neighbours(int x, int y, Same same, bool flags[SIDE_COUNT]) const {
        bool all = true;
        for (int s = 0; s < SIDE_COUNT; ++s) {
            const int nx = x + kSideStep[s][0], ny = y + kSideStep[s][1];
            all = all && Inside(nx, ny);
            // The Inside test has to come first, since At would read past the pattern. A neighbour
            // outside the world counts as different: at (0, 0) the flags of UR, U, UL, L and DL
            // are clear and the result is false.
            flags[s] = Inside(nx, ny) && same(At(x, y), At(nx, ny));
        }
        return all;
    }

    // "frame verified" of a water tile: water joins tiles of the same floor sprite.
    std::pair<int, bool> Water(int x, int y) const {
        // Compares the ground sprite and not the water flag, so a 'T' tile joins '~' as both have
        // sprite 93. The second value covers all eight neighbours because corners affect the frame
        // too.
        bool same[SIDE_COUNT];
        const bool all = Neighbours(
            x, y, [](auto& a, auto& b) { return a.sprite == b.sprite; }, same);
        return {WaterFrame(WaterSides(same)), all};
    }

    // Walls join walls of the same kind on the four sides; only those are asked for.
    std::pair<int, bool> Wall(int x, int y) const {
        bool same[SIDE_COUNT];
        Neighbours(
            x, y, [](auto& a, auto& b) { return a.wall == b.wall; }, same);
        // Corners are left out of the mask, as WallFrame knows none. Call this for tiles with a
        // wall: two tiles without one would compare equal.
        int sides = 0;
        bool all = true;
        for (Side s : {U, R, D, L}) {
            if (same[s]) sides |= 1 << s;
            all = all && Inside(x + kSideStep[s][0], y + kSideStep[s][1]);
        }
        return {WallFrame(sides), all};
    }

    // Builds the index of kPatchFrames. Floor above, below and to the right gives 1 + 2 + 4 = 7,
    // so frame 3. A tile with no neighbour, a single one or just two opposite ones gets frame 9.
    // '=' and 'T' join, having the same floor. Call it for tiles with a floor, since bare tiles
    // would join each other.
    int FloorFrame(int x, int y) const {
        bool same[SIDE_COUNT];
        Neighbours(
            x, y, [](auto& a, auto& b) { return a.floor == b.floor; }, same);
        return kPatchFrames[same[U] * 1 + same[D] * 2 + same[R] * 4 + same[L] * 8];
    }

  private:
    std::vector<std::string> m_rows;
};

// Takes the quotes off a printed string so that pattern rows have one character per tile. Text
// without an opening quote, such as a plain number, passes unchanged.
std::string Unquote(const std::string& text) {
    return text.size() >= 2 && text.front() == '\'' ? text.substr(1, text.size() - 2) : text;
}

// One probe run serves the whole suite. Its printed facts and its folder stay available until the
// last test, because tests read the saved surfaces from that folder and write their job files
// there.
class ChunkDrawTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_folder = std::make_unique<E2EFolder>();
        const E2ERun run = Probe_Run("chunk_draw", s_folder->Path(), ProbePicture::Full);
        s_output = new std::string(run.output);
        s_exitCode = run.exitCode;
        s_facts = new Facts;
        // A line is a name, a space and a value. Lines with the same name collect under it in
        // printed order, which is how the pattern rows and the frame lists arrive. Lines without a
        // space are skipped.
        for (const std::string& line : E2E_GameLines(run.output)) {
            const size_t space = line.find(' ');
            if (space != std::string::npos)
                (*s_facts)[line.substr(0, space)].push_back(Unquote(line.substr(space + 1)));
        }
    }
    static void TearDownTestSuite() {
        delete s_facts;
        delete s_output;
        s_folder.reset();
    }

    void SetUp() override {
        // A fatal failure here keeps the test's body from running, so no test draws conclusions
        // from a run that failed or printed a complaint.
        ASSERT_EQ(s_exitCode, 0) << *s_output;
        for (const char* bad : {"ERROR", "WARNING", "does not exist", "Unable to"})
            ASSERT_EQ(s_output->find(bad), std::string::npos) << bad << " in:\n" << *s_output;
    }

    static const std::vector<std::string>& Fact(const std::string& name) {
        // Static because a reference to it is returned. A fact the game never printed thus reads
        // as an empty list, and the size or value checks of the tests report it.
        static const std::vector<std::string> none;
        auto it = s_facts->find(name);
        return it == s_facts->end() ? none : it->second;
    }
    static std::string One(const std::string& name) {
        const auto& values = Fact(name);
        // The placeholder matches no expected value, so a missing fact fails its comparison
        // instead of reading past the end.
        return values.empty() ? "<none>" : values[0];
    }
    static World TheWorld() {
        EXPECT_EQ(Fact("pattern").size(), size_t(kWorld));
        return World(Fact("pattern"));
    }
    static std::string SavedFile(const std::string& name) {
        return s_folder->Path() + "/xdg/" GAME_NAME "/" + name;
    }

    static std::unique_ptr<E2EFolder> s_folder;
    static std::string* s_output;
    static int s_exitCode;
    static Facts* s_facts;
};

std::unique_ptr<E2EFolder> ChunkDrawTest::s_folder;
std::string* ChunkDrawTest::s_output = nullptr;
// Not zero, so SetUp cannot take a run that never happened for a success.
int ChunkDrawTest::s_exitCode = -1;
Facts* ChunkDrawTest::s_facts = nullptr;

TEST_F(ChunkDrawTest, EveryNeighbourMaskGivesTheFrameItsTileSetIsDrawnFor) {
    // The 47-frame set: flags in argument order (up, down, right, left, up-left, up-right,
    // down-left, down-right) as bits of k.
    const auto& blob = Fact("index47");
    ASSERT_EQ(blob.size(), 256u);
    for (int k = 0; k < 256; ++k) {
        bool same[SIDE_COUNT];
        // Bit i of k belongs to order[i], which differs from the order of Side. For k = 37, bits
        // 0, 2 and 5 are U, R and UR, giving frame 40. For k = 32, UR stands alone, is dropped and
        // leaves frame 46.
        const Side order[8] = {U, D, R, L, UL, UR, DL, DR};
        for (int i = 0; i < 8; ++i)
            same[order[i]] = k >> i & 1;
        EXPECT_EQ(std::stoi(blob[k]), WaterFrame(WaterSides(same))) << "flags " << k;
    }
    const auto& walls = Fact("index16");
    const auto& patches = Fact("index10");
    ASSERT_EQ(walls.size(), 16u);
    ASSERT_EQ(patches.size(), 16u);
    for (int k = 0; k < 16; ++k) {
        // Translates the flag order of the index (up, down, right, left) into Side bits. For k =
        // 5, up and right, the wall frame is 9. The patch frame is 6, read straight from
        // kPatchFrames, whose index has the same flag order.
        const int sides = (k & 1 ? 1 << U : 0) | (k & 2 ? 1 << D : 0) | (k & 4 ? 1 << R : 0) |
                          (k & 8 ? 1 << L : 0);
        EXPECT_EQ(std::stoi(walls[k]), WallFrame(sides)) << "flags " << k;
        EXPECT_EQ(std::stoi(patches[k]), kPatchFrames[k]) << "flags " << k;
    }
}

TEST_F(ChunkDrawTest, NeighboursAreFoundAcrossChunkBordersAndNotOutsideTheWorld) {
    const auto& cases = Fact("neighbor");
    // The expected text below is built from each line's own first four numbers, so a lost case
    // would go unnoticed without this count.
    ASSERT_EQ(cases.size(), 12u);
    for (const std::string& text : cases) {
        std::stringstream in(text);
        int x, y, dx, dy;
        in >> x >> y >> dx >> dy;
        // From (7, 3) one step right the line must end in "8 3", a tile of the next chunk. From
        // (0, 0) one step left it must end in "none".
        const bool inside = x + dx >= 0 && y + dy >= 0 && x + dx < kWorld && y + dy < kWorld;
        const std::string expected =
            std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(dx) + " " +
            std::to_string(dy) + " " +
            (inside ? std::to_string(x + dx) + " " + std::to_string(y + dy) : "none");
        EXPECT_EQ(text, expected);
    }
}

TEST_F(ChunkDrawTest, WaterAndWallsJoinTheirOwnKindAcrossChunksAndMissingNeighboursAreNoted) {
    const World world = TheWorld();
    std::vector<std::string> water, walls;
    // Row by row, left to right: the lists are compared as a whole, so the probe has to print its
    // tiles in this same order.
    for (int y = 0; y < kWorld; ++y) {
        for (int x = 0; x < kWorld; ++x) {
            const std::string at = std::to_string(x) + " " + std::to_string(y) + " ";
            if (world.At(x, y).water) {
                const auto [frame, all] = world.Water(x, y);
                water.push_back(at + std::to_string(frame) + " " + std::to_string(all));
            }
            if (world.At(x, y).wall != kNoone) {
                const auto [frame, all] = world.Wall(x, y);
                walls.push_back(at + std::to_string(frame) + " " + std::to_string(all));
            }
        }
    }
    EXPECT_EQ(Fact("water_frame"), water);
    EXPECT_EQ(Fact("wall_frame"), walls);
}

// The layers a chunk's Draw paints on each surface for its tiles.
struct SurfaceLayers {
    std::string tiles, walls; // JSON lists of [column, row, [[sprite, frame], ...]]
    // Number of entries in walls, needed for the count of cells the sheet model reports.
    int wallCells = 0;
};

std::string Layer(int sprite, int frame) {
    return "[\"" + std::string(kSpriteNames.at(sprite)) + "\"," + std::to_string(frame) + "]";
}

// Lists, bottom layer first, what each tile of a chunk should show. Every tile gets an entry in
// the tile list, but just those with a wall get one in the wall list. The entries of wallFrames,
// keyed by world position, replace the frame worked out from the neighbours.
SurfaceLayers ExpectedChunk(const World& world, int chunk, int waterSprite,
                            const std::map<std::pair<int, int>, int>& wallFrames = {}) {
    SurfaceLayers out{"[", "[", 0};
    for (int c = 0; c < kChunkTiles; ++c) {
        for (int r = 0; r < kChunkTiles; ++r) {
            // Chunks are numbered row by row: chunk 1 starts at tile (8, 0), chunk 2 at (0, 8).
            const int x = chunk % 2 * kChunkTiles + c, y = chunk / 2 * kChunkTiles + r;
            const TileKind& k = world.At(x, y);
            std::string tile;
            // The order of these cases matters. Tilled soil hides everything else, so 'T' shows
            // neither its water nor its floor. Water lies over plains, whatever the tile's
            // neighbours are, and a laid floor lies over the tile's own ground.
            if (k.tilled)
                tile = Layer(90, 0);
            else if (k.water)
                tile = Layer(39, 0) + "," + Layer(waterSprite, world.Water(x, y).first);
            else if (k.floor != kNoone)
                tile = Layer(k.sprite, 0) + "," + Layer(k.floor, world.FloorFrame(x, y));
            else
                tile = Layer(k.sprite, 0);
            const std::string cell = "[" + std::to_string(c) + "," + std::to_string(r) + ",[";
            out.tiles += (out.tiles.size() > 1 ? "," : "") + cell + tile + "]]";
            // Comes before the look-up of replaced frames, so an entry in wallFrames for a tile
            // without a wall has no effect.
            if (k.wall == kNoone) continue;
            auto frame = wallFrames.find({x, y});
            std::string wall =
                Layer(k.wall, frame != wallFrames.end() ? frame->second : world.Wall(x, y).first);
            // Damage shows as a crack layer above the wall: life 2 gives frame 0, life 1 frame 1,
            // and a wall at 3 has none.
            if (k.life > 0 && k.life < 3) wall += "," + Layer(86, 2 - k.life);
            out.walls += (out.walls.size() > 1 ? "," : "") + cell + wall + "]]";
            ++out.wallCells;
        }
    }
    out.tiles += "]";
    out.walls += "]";
    return out;
}

// Runs the sheet model on the saved surfaces; its complaints, one per line.
std::string CheckSurfaces(const std::string& folder,
                          const std::vector<std::pair<std::string, std::string>>& jobs) {
    // Each job pairs a surface file with its expected layers. Those are JSON already and go in
    // without quotes.
    std::string spec = "{\"art\":\"" GAME_ART_DIR "\",\"side\":528,\"tile\":64,\"jobs\":[";
    for (size_t i = 0; i < jobs.size(); ++i)
        spec += (i ? "," : "") + std::string("{\"file\":\"") + jobs[i].first +
                "\",\"tiles\":" + jobs[i].second + "}";
    const std::string path = folder + "/surface_jobs.json";
    // The unnamed stream closes at the end of this statement, so the file is complete before
    // Python opens it.
    std::ofstream(path) << spec << "]}";
    std::string output, error;
    EXPECT_TRUE(Python_Run(CHUNK_SURFACE_MODEL, {path}, &output, &error)) << error;
    return output;
}

TEST_F(ChunkDrawTest, ChunkSurfacesShowTheSpriteSheetFramesOfTheirTiles) {
    const World world = TheWorld();
    EXPECT_EQ(Fact("redraw"), std::vector<std::string>(4, "1"));
    std::vector<std::pair<std::string, std::string>> jobs;
    int cells = 0;
    for (int chunk = 0; chunk < 4; ++chunk) {
        // The first two chunks were drawn with one water sprite and the last two with the other,
        // so both phases are covered.
        const SurfaceLayers layers = ExpectedChunk(world, chunk, chunk < 2 ? 93 : 95);
        // With no walls, the wall list would be empty and the check of that surface would prove
        // nothing.
        EXPECT_GT(layers.wallCells, 0) << "chunk " << chunk << " of the pattern has no walls";
        const std::string name = SavedFile("chunk" + std::to_string(chunk));
        jobs.push_back({name + "_tiles.bin", layers.tiles});
        jobs.push_back({name + "_walls.bin", layers.walls});
        cells += kChunkTiles * kChunkTiles + layers.wallCells;
    }
    // The count is compared as well as the absence of complaints, so cells the model skipped fail
    // the test too. A chunk with five walls would add 64 + 5.
    EXPECT_EQ(CheckSurfaces(s_folder->Path(), jobs), "checked " + std::to_string(cells) + "\n");
}

TEST_F(ChunkDrawTest, SurfacesAreRepaintedWhenEitherIsMissingOrARepaintIsAskedForAndOnlyThen) {
    EXPECT_EQ(One("redraw_kept"), "0");
    EXPECT_EQ(One("redraw_after_free"), "1");
    EXPECT_EQ(One("verify_after_ask"), "0");
    EXPECT_EQ(One("redraw_asked"), "1");
    EXPECT_EQ(One("asked_kept_surfaces"), "1");
    EXPECT_EQ(One("redraw_after_asked"), "0");
    // A chunk without tiles still gets its surfaces.
    EXPECT_EQ(One("empty_redraw"), "1");
    EXPECT_EQ(One("empty_tile_surface_exists"), "1");

    // The wall at (6, 0) was given frame 15 before both draws: the kept surfaces still show the
    // old frame, the repainted wall surface the new one (only the tile surface was freed); then
    // frame 3, repainted on the same surfaces when asked. The repaints happen at the water phase
    // the last chunk was drawn at.
    const World world = TheWorld();
    const SurfaceLayers before = ExpectedChunk(world, 0, 93);
    // Replacing a frame changes no tile's having a wall, so all three states have the wall count
    // of before, and the total below multiplies it by three.
    const SurfaceLayers after = ExpectedChunk(world, 0, 95, {{{6, 0}, 15}});
    const SurfaceLayers asked = ExpectedChunk(world, 0, 95, {{{6, 0}, 3}});
    EXPECT_EQ(CheckSurfaces(s_folder->Path(), {{SavedFile("kept_tiles.bin"), before.tiles},
                                               {SavedFile("kept_walls.bin"), before.walls},
                                               {SavedFile("repainted_tiles.bin"), after.tiles},
                                               {SavedFile("repainted_walls.bin"), after.walls},
                                               {SavedFile("asked_tiles.bin"), asked.tiles},
                                               {SavedFile("asked_walls.bin"), asked.walls}}),
              "checked " + std::to_string(3 * (kChunkTiles * kChunkTiles + before.wallCells)) +
                  "\n");
}

TEST_F(ChunkDrawTest, OnlyAChangedFrameRepaintsAndGivenBackSurfacesArePaintedOverWhole) {
    EXPECT_EQ(One("redraw_after_same_frames"), "0");
    EXPECT_EQ(One("redraw_after_stale_frame"), "1");
    EXPECT_EQ(One("given_back_tile_surface"), "-4");
    EXPECT_EQ(One("given_back_surface_exists"), "1");
    EXPECT_EQ(One("redraw_taken"), "1");
    EXPECT_EQ(One("taken_surfaces"), "1");
    // Chunk 3 on chunk 0's old surfaces shows nothing of chunk 0.
    const World world = TheWorld();
    // Chunk 1 was first painted with water sprite 93. Expecting 95 here shows that the changed
    // frame led to a repaint of the tile surface as well, wherever the chunk has water.
    const SurfaceLayers updated = ExpectedChunk(world, 1, 95);
    const SurfaceLayers taken = ExpectedChunk(world, 3, 95);
    EXPECT_EQ(
        CheckSurfaces(s_folder->Path(), {{SavedFile("updated_tiles.bin"), updated.tiles},
                                         {SavedFile("updated_walls.bin"), updated.walls},
                                         {SavedFile("taken_tiles.bin"), taken.tiles},
                                         {SavedFile("taken_walls.bin"), taken.walls}}),
        "checked " +
            std::to_string(2 * kChunkTiles * kChunkTiles + updated.wallCells + taken.wallCells) +
            "\n");
}

// Each line: whether the tile surface, then the wall surface, is noted blank (the renderer leaves
// a blank one out).
TEST_F(ChunkDrawTest, AWallSurfaceIsNotedBlankOnlyWhenItsLastRepaintFoundNoWall) {
    const std::pair<const char*, const char*> cases[] = {
        {"blank_with_walls", "0 0"},
        // The walls are gone but the surfaces still show them until a repaint.
        {"blank_unpainted", "0 0"},
        {"blank_without_walls", "0 1"},
        {"blank_walls_back", "0 0"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(One(name), expected) << name;
}

TEST_F(ChunkDrawTest, TheSelectorShowsWhereTheHeldItemCanActOrAnObjectStands) {
    // 1 where the selector should show, 0 where it should not.
    const std::map<std::string, int> expected = {
        {"empty_object", 1},   {"empty_bare", 0},     {"place_bare", 1},    {"plant_tilled", 1},
        {"plant_untilled", 0}, {"floor_bare", 1},     {"till_plains", 1},   {"till_forest", 1},
        {"till_spare", 1},     {"till_desert", 0},    {"mine_wall", 1},     {"mine_bare", 0},
        {"fish_water", 1},     {"fish_land", 0},      {"boat_water", 1},    {"eat_bare", 0},
        {"weapon_wall", 0},    {"lasso_water", 0},    {"weapon_object", 1}, {"sprinting_object", 0},
        {"no_tile", 0},        {"loading_object", 0}, {"no_player", 0},
    };
    std::map<std::string, int> shown;
    for (const std::string& text : Fact("selector")) {
        std::stringstream in(text);
        std::string name;
        int value;
        in >> name >> value;
        shown[name] = value;
    }
    // Comparing whole maps also catches a case that was not printed or one that is not listed
    // above.
    EXPECT_EQ(shown, expected);
}

} // namespace
