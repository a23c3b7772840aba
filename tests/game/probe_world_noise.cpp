// The "world_noise" scenario: from MainMenu into the overworld and on to the caves, calling the
// room loader's noise, biome and population-slot methods with fixed seeds and printing each
// call as a "query" (what was asked, numbers to full precision) and its "answer", for a model
// to recompute; the slots' effects on tiles and objects are printed as plain facts.
#include <cstdio>
#include <string>
#include <vector>

#include "game/link/game_script.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "tests/game/game_probe.h"

// Asks the chunk loader for noise values, biome samples and population results, and prints them so
// that another program can recompute them. Control moves by room: the main menu jumps to the
// overworld, where one set of probes runs and then jumps to the caves, where a second set runs and
// ends the run. In both rooms BindMissing has to come before the loader's methods are called. The
// noise and biome probes reseed the runtime's generator before a call and print its state after
// it, while the chest and tree probes set the global seed_offset and read it back.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(seed_offset)
GAME_VAR(temp_scale)
GAME_VAR(elevation_scale)
GAME_VAR(wall_scale)
GAME_VAR(rarity_scale)
GAME_VAR(chunk_pixel_width)
GAME_VAR(WORLD_NUM)
GAME_VAR(TEMP_SCALE)
GAME_VAR(ELEVATION_SCALE)
GAME_VAR(WALL_SCALE)
GAME_VAR(RARITY_SCALE)
GAME_VAR(entity_spawn_delay)
GAME_VAR(simple_noise)
GAME_VAR(improved_noise)
GAME_VAR(get_biome_data_at)
GAME_VAR(determine_biome)
GAME_VAR(extra_population)
GAME_VAR(modify_random_object)
GAME_VAR(spawn_random_hostile_entity)
GAME_VAR(biome)
GAME_VAR(temperature)
GAME_VAR(elevation)
GAME_VAR(walls)
GAME_VAR(rarity)
GAME_VAR(water)
GAME_VAR(sprite)
GAME_VAR(object)
GAME_VAR(add_random)
GAME_VAR(max_age)
GAME_FUNCTION(room_goto)
GAME_FUNCTION(random_set_seed)
GAME_FUNCTION(random_get_seed)
GAME_FUNCTION(random)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(is_method)
GAME_FUNCTION(is_int32)
GAME_FUNCTION(variable_instance_exists)
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")

namespace {

// Room and object numbers go to the runtime as plain integers, so they have to follow the game's
// own numbering of its assets.
constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kRoomCaves = 3;
constexpr int32_t kObjChest = 9;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjTree = 119;
// GameMaker's noone, the value of a tile's object field when nothing stands on the tile.
constexpr int32_t kNoone = -4;
// Goes into the query text of every case that uses it, so after a change here the queries still
// describe what was asked.
constexpr double kSeed = 123456;

// Seventeen significant digits are enough to read back exactly the same double: 0.05 prints as
// 0.050000000000000003. The longest result, with a sign and a three-digit exponent, takes 24
// characters, so the buffer holds it with its terminator.
std::string Num(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// Puts one space between numbers and none at the ends, so 1.5 and 2 give "1.5 2". An empty list
// gives an empty text.
std::string Nums(const std::vector<double>& values) {
    std::string text;
    for (double v : values)
        text += (text.empty() ? "" : " ") + Num(v);
    return text;
}

// The two lines belong together by their order alone, so nothing may be printed between them.
void Query(const std::string& query, const std::string& answer) {
    Probe_Print("query", query);
    Probe_Print("answer", answer);
}

// Stands for the loader by object index instead of instance id, so the same calls reach whichever
// loader the current room has.
CValue Loader() {
    return kObjChunkLoader;
}

// The seed the generator reports and its next draw: a noise call leaves both as a fresh seed.
std::string GeneratorAfter(VVObjectBase* self) {
    // Read in a statement of its own, because C++ does not fix the order in which the operands of
    // + are worked out. The draw below moves the generator on, which is why callers reseed before
    // their next case.
    const double seed = Game_Call(self, f_random_get_seed).Real();
    return Num(seed) + " " + Num(Game_Call(self, f_random, 1).Real());
}

// Seeds with s and draws a few values, so a call must not depend on draws made before it.
void SeedAndStir(VVObjectBase* self, double s) {
    // After the three draws the generator no longer stands at the start of the seed's sequence, so
    // a noise call that did not reset it would show up in GeneratorAfter.
    Game_Call(self, f_random_set_seed, s);
    for (int32_t i = 0; i < 3; ++i)
        Game_Call(self, f_random, 1);
}

// Binds the base loader's methods that no Create has bound on this loader.
void BindMissing(VVObjectBase* self) {
    // The room must already hold a loader: the pointer found from this id is handed to
    // Game_BindMethod as it is.
    const CValue id = Game_Call(self, f_instance_find, kObjChunkLoader, 0);
    VVObjectBase* loader = Instance_FindById(id.Int());
    // Pairs the variable that will hold a method with the native function to bind to it.
    struct Slot {
        const NameRef* variable;
        ScriptFunction entry;
    };
    // determine_biome is not listed, so ProbeDetermineBiome depends on the room's own loader
    // having bound it.
    const Slot slots[] = {
        {&v_simple_noise, GAME_METHOD_SYMBOL(obj_chunk_loader, simple_noise)},
        {&v_improved_noise, GAME_METHOD_SYMBOL(obj_chunk_loader, improved_noise)},
        {&v_get_biome_data_at, GAME_METHOD_SYMBOL(obj_chunk_loader, get_biome_data_at)},
        {&v_extra_population, GAME_METHOD_SYMBOL(obj_chunk_loader, extra_population)},
        {&v_modify_random_object, GAME_METHOD_SYMBOL(obj_chunk_loader, modify_random_object)},
    };
    // Looking for the variable first keeps a method the loader already has, so a room's own
    // version is the one that gets probed.
    for (const Slot& slot : slots)
        if (!Game_Call(self, f_variable_instance_exists, id, slot.variable->name).Bool())
            Game_BindMethod(loader, *slot.variable, slot.entry);
}

// The overworld loader's own frequencies, so both rooms sample the same fields.
const double kScales[] = {0.05, 0.15, 0.6, 0.2};

// The order of kScales (temperature, elevation, wall, rarity) is also the order in which
// ProbeBiomeData writes them into its queries. The globals keep these values afterwards.
void SetScales() {
    Game_SetGlobal(v_temp_scale, kScales[0]);
    Game_SetGlobal(v_elevation_scale, kScales[1]);
    Game_SetGlobal(v_wall_scale, kScales[2]);
    Game_SetGlobal(v_rarity_scale, kScales[3]);
}

void ProbeSeeds(VVObjectBase* self) {
    // Seeds that do not fit plainly into 32 unsigned bits: fractions, 2 to the power 32 itself, a
    // larger value and negatives. The reported seed shows how each one is converted; -7.9, for
    // example, tells cutting off to -7 from rounding down to -8.
    for (double v : {0.0, 123456.9, 5000000000.5, 4294967296.0, -1.0, -7.9, -2147483648.0}) {
        Game_Call(self, f_random_set_seed, v);
        Query("seed " + Num(v), Num(Game_Call(self, f_random_get_seed).Real()));
    }
    // Draws start straight from the seed here, without the stirring used for noise. The 20 written
    // into the query is the loop's count, so the two have to change together.
    for (double s : {kSeed, 0.0, 4294967295.0}) {
        Game_Call(self, f_random_set_seed, s);
        std::vector<double> draws;
        for (int32_t i = 0; i < 20; ++i)
            draws.push_back(Game_Call(self, f_random, 1).Real());
        Query("draws " + Num(s) + " 20", Nums(draws));
    }
}

void ProbeSimpleNoise(VVObjectBase* self) {
    // A row is the seed followed by the method's four arguments in call order, and the query
    // prints it in that same order. The rows mix whole, fractional and negative arguments and
    // include seed 0.
    const double cases[][5] = {
        {kSeed, 1.5, 2.25, 0.05, 2000},   {kSeed, 4, 8, 1, 0},          {kSeed, -0.5, -0.25, 1, 0},
        {kSeed, 80.3, 83.7, 3.2, 5000},   {kSeed, 0.3, 0.7, 0.6, 4000}, {0, -1.7, 0.2, 1, 0},
        {999998, 41.01, 7.99, 0.8, 6000},
    };
    for (const auto& c : cases) {
        SeedAndStir(self, c[0]);
        // Held in a variable so that the noise call has ended before GeneratorAfter reads the
        // generator; inside one expression that order would not be certain.
        const CValue r = Game_CallMethodOf(self, Loader(), v_simple_noise, c[1], c[2], c[3], c[4]);
        Query("simple " + Nums({c[0], c[1], c[2], c[3], c[4]}),
              Num(r.Real()) + " " + GeneratorAfter(self));
    }
}

void ProbeImprovedNoise(VVObjectBase* self) {
    // The seed and then six arguments. The fourth argument is 3 or 4 in the first rows and 1 in
    // the last.
    const double cases[][7] = {
        {kSeed, 10.25, 20.75, 0.05, 3, 0.4, 2000}, {kSeed, 10.25, 20.75, 0.15, 4, 0.6, 3000},
        {kSeed, 83.9, 0.1, 0.6, 3, 0.5, 4000},     {kSeed, 3.3, -0.4, 0.2, 3, 0.3, 5000},
        {31, 50.5, 60.5, 0.1, 1, 0.5, 0},
    };
    for (const auto& c : cases) {
        SeedAndStir(self, c[0]);
        const CValue r =
            Game_CallMethodOf(self, Loader(), v_improved_noise, c[1], c[2], c[3], c[4], c[5], c[6]);
        Query("improved " + Nums({c[0], c[1], c[2], c[3], c[4], c[5], c[6]}),
              Num(r.Real()) + " " + GeneratorAfter(self));
    }
}

// The answer has no labels, so its reader depends on this order: biome, temperature, elevation,
// walls, rarity.
std::string BiomeText(const CValue& data) {
    return Nums({Game_GetOf(data, v_biome).Real(), Game_GetOf(data, v_temperature).Real(),
                 Game_GetOf(data, v_elevation).Real(), Game_GetOf(data, v_walls).Real(),
                 Game_GetOf(data, v_rarity).Real()});
}

// Biome samples over the whole grid (a 12 by 12 lattice of points from -0.5 to 84), and the
// chunk's own forwarding from pixel positions. world: "overworld" or "caves".
void ProbeBiomeData(VVObjectBase* self, const std::string& world) {
    // Has to come before the samples: the query states these scales as the ones in force.
    SetScales();
    const std::string scales = Nums({kScales[0], kScales[1], kScales[2], kScales[3]});
    for (int32_t i = 0; i < 12; ++i)
        for (int32_t j = 0; j < 12; ++j) {
            // The steps are uneven and i also shifts ny, so each i gets ny values of its own. The
            // last point, i = 11 and j = 11, is nx = 83.43 and ny = 85.08.
            const double nx = -0.5 + i * 7.63;
            const double ny = -0.5 + j * 7.41 + i * 0.37;
            SeedAndStir(self, kSeed);
            const CValue data = Game_CallMethodOf(self, Loader(), v_get_biome_data_at, nx, ny);
            Query("biome " + world + " " + Num(kSeed) + " " + scales + " " + Nums({nx, ny}),
                  BiomeText(data) + " " + GeneratorAfter(self));
        }
    // The chunk's method is handed pixels, but the query names the position divided by the chunk
    // width, so these answers can be recomputed in the same way as the lattice samples.
    const double width = Game_GetGlobal(v_chunk_pixel_width).Real();
    for (const auto& p : {std::pair{1024.0, 512.0}, std::pair{1056.0, 544.0}}) {
        SeedAndStir(self, kSeed);
        // Called as a script with the probe's own self, so no chunk instance has to exist.
        const CValue data =
            Game_Script(GAME_METHOD_SYMBOL(obj_chunk, get_biome_data_at), self, p.first, p.second);
        Query("biome " + world + " " + Num(kSeed) + " " + scales + " " +
                  Nums({p.first / width, p.second / width}),
              BiomeText(data) + " " + GeneratorAfter(self));
    }
}

void ProbeDetermineBiome(VVObjectBase* self, const std::string& world) {
    // Several rows sit close to one another, such as 0.72 beside 0.720005. GameMaker by default
    // treats numbers within 0.00001 as equal, so such a pair shows whether a comparison allows for
    // that tolerance.
    const double cases[][3] = {
        {0.3, 0.1, 0.5},      {0.2, 0.1, 0.5},      {0.3, 0.21, 0.5}, {0.5, 0.34, 0.5},
        {0.5, 0.33, 0.5},     {0.5, 0.25, 0.5},     {0.25, 0.4, 0.5}, {0.3, 0.4, 0.5},
        {0.5, 0.4, 0.5},      {0.5, 0.6, 0.5},      {0.5, 0.8, 0.1},  {0.5, 0.8, 0.5},
        {0.5, 0.8, 0.9},      {0.8, 0.5, 0.8},      {0.8, 0.5, 0.72}, {0.8, 0.349995, 0.5},
        {0.8, 0.5, 0.720005}, {0.2200001, 0.1, 0},  {0.26, 0.5, 0},   {0.0, 0.0, 0.0},
        {0.5, 1.0, 0.5},      {0.5, 0.999995, 0.1}, {0.5, 0.8, 1.0},  {1.0, 0.5, 1.0},
        {0.999995, 0.9, 0.2}, {0.7, 0.7, 0.8},      {0.35, 0.5, 0.2}, {1.0, 1.0, 1.0},
    };
    for (const auto& c : cases) {
        // No seed is set and no generator state is printed, so the answer is the biome number
        // alone.
        const CValue b = Game_CallMethodOf(self, Loader(), v_determine_biome, c[0], c[1], c[2]);
        Query("determine " + world + " " + Nums({c[0], c[1], c[2]}), Num(b.Real()));
    }
}

// The runtime's object constructor takes alternating names and values. Water false and sprite 39
// are the starting values against which the printed results are read.
CValue Tile(VVObjectBase* self, int32_t biome, const CValue& object) {
    return Game_Call(self, f_new_object, "biome", biome, "water", false, "sprite", 39, "object",
                     object);
}

// Oasis ponds: for each tile its water and sprite afterwards, whether it still names its object
// and whether that object still exists.
void ProbeExtraPopulation(VVObjectBase* self, const std::string& world) {
    struct Case {
        const char* name;
        int32_t biome;
        double rarity;
        bool withObject;
    };
    // The rarities lie around 0.74, with 0.740005 inside GameMaker's default tolerance of it.
    // Biome 1 and the tile without an object are the contrasting cases.
    const Case cases[] = {
        {"oasis_074", 13, 0.74, true},         {"oasis_075", 13, 0.75, true},
        {"oasis_0740005", 13, 0.740005, true}, {"desert_09", 1, 0.9, true},
        {"oasis_09_empty", 13, 0.9, false},
    };
    for (const Case& c : cases) {
        // A real chest is created so that its removal can be seen afterwards.
        const CValue object =
            c.withObject ? Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kObjChest)
                         : CValue(kNoone);
        const CValue tile = Tile(self, c.biome, object);
        const CValue data = Game_Call(self, f_new_object, "rarity", c.rarity);
        Game_CallMethodOf(self, Loader(), v_extra_population, tile, data);
        const std::string name = world + "_" + c.name;
        Probe_Print(name + "_water", Game_GetOf(tile, v_water).Bool());
        Probe_Print(name + "_sprite", Game_GetOf(tile, v_sprite));
        // Compares with the handle taken before the call, so it shows whether the tile's field was
        // changed, apart from whether the instance still exists. In the empty case both sides
        // start as noone.
        Probe_Print(name + "_same_object", Game_GetOf(tile, v_object) == object);
        Probe_Print(name + "_object_exists", Game_Call(self, f_instance_exists, object).Bool());
    }
}

// Calls of a chest's add_random and a tree's max_age, recorded in place of the world objects'.
std::vector<std::string> g_calls;

// Adds one entry per call, in call order, holding the arguments as numbers. It leaves seed_offset
// alone, so the counter printed later holds only the steps taken outside add_random.
RValue* RecordAddRandom(VVObjectBase*, VVObjectBase*, RValue* result, int32_t argc, RValue** argv) {
    std::vector<double> args;
    for (int32_t i = 0; i < argc; ++i)
        args.push_back(CValue(argv[i]).Real());
    g_calls.push_back(Nums(args));
    return result;
}

RValue* RecordMaxAge(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    g_calls.push_back("max_age");
    return result;
}

// Semicolons part the calls and spaces part the arguments, so (71, 1, 3) followed by (75, 1, 2)
// reads "71 1 3;75 1 2". No calls give an empty text.
std::string Calls() {
    std::string text;
    for (const std::string& c : g_calls)
        text += (text.empty() ? "" : ";") + c;
    return text;
}

// Population's objects: "chest X Y COUNTER BIOME" asks for the rows added and the counter
// afterwards; the tree's growth is a plain fact.
void ProbeModifyRandomObject(VVObjectBase* self, const std::string& world) {
    const CValue loader = Game_Call(self, f_instance_find, kObjChunkLoader, 0);
    const double lx = Game_GetOf(loader, v_x).Real();
    const double ly = Game_GetOf(loader, v_y).Real();
    // Multiples of 999, the amount that probe_world_objects.cpp counts as one draw: 5 * 999 = 4995
    // stands for five draws already made.
    const double counters[] = {0, 5 * 999, 123 * 999};
    for (int32_t biome : {3, 8, 0, 13})
        for (double counter : counters) {
            const CValue chest =
                Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kObjChest);
            // The recorder must be in place before modify_random_object runs, and the list is
            // emptied for each chest so that an answer holds that chest's calls alone.
            Game_SetOf(chest, v_add_random, Game_MakeMethod(RecordAddRandom, nullptr));
            g_calls.clear();
            Game_SetGlobal(v_seed_offset, counter);
            Game_CallMethodOf(self, Loader(), v_modify_random_object, Tile(self, biome, chest));
            Query("chest " + world + " " + Nums({lx, ly, counter, double(biome)}),
                  "[" + Calls() + "] " + Num(Game_GetGlobal(v_seed_offset).Real()));
        }
    const CValue tree = Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kObjTree);
    Game_SetOf(tree, v_max_age, Game_MakeMethod(RecordMaxAge, nullptr));
    g_calls.clear();
    Game_SetGlobal(v_seed_offset, 0);
    Game_CallMethodOf(self, Loader(), v_modify_random_object, Tile(self, 3, tree));
    Probe_Print(world + "_tree_calls", Calls());
    // The raw counter, not divided by 999: one draw would read as 999.
    Probe_Print(world + "_tree_draws", Game_GetGlobal(v_seed_offset));
}

void ProbeDefinitions(VVObjectBase* self, const std::string& world) {
    const CValue loader = Loader();
    // The value and its type are printed apart, because an integer and a real can look the same as
    // text.
    Probe_Print(world + "_WORLD_NUM", Game_GetOf(loader, v_WORLD_NUM));
    Probe_Print(world + "_WORLD_NUM_is_int32",
                Game_Call(self, f_is_int32, Game_GetOf(loader, v_WORLD_NUM)).Bool());
    Probe_Print(world + "_WALL_SCALE", Game_GetOf(loader, v_WALL_SCALE));
}

void ProbeOverworld(VVObjectBase* self) {
    ProbeDefinitions(self, "overworld");
    const CValue loader = Loader();
    Probe_Print("overworld_TEMP_SCALE", Game_GetOf(loader, v_TEMP_SCALE));
    Probe_Print("overworld_ELEVATION_SCALE", Game_GetOf(loader, v_ELEVATION_SCALE));
    Probe_Print("overworld_RARITY_SCALE", Game_GetOf(loader, v_RARITY_SCALE));
    Probe_Print("overworld_entity_spawn_delay", Game_GetOf(loader, v_entity_spawn_delay));
    // BindMissing does not supply this method, so true means that the loader bound it itself.
    Probe_Print(
        "overworld_spawn_is_method",
        Game_Call(self, f_is_method, Game_GetOf(loader, v_spawn_random_hostile_entity)).Bool());
    BindMissing(self);
    ProbeSeeds(self);
    ProbeSimpleNoise(self);
    ProbeImprovedNoise(self);
    ProbeBiomeData(self, "overworld");
    ProbeDetermineBiome(self, "overworld");
    ProbeExtraPopulation(self, "overworld");
    ProbeModifyRandomObject(self, "overworld");
}

// Leaves out the seed and plain noise probes, which run in the overworld, and repeats those whose
// result can depend on the room's loader.
void ProbeCaves(VVObjectBase* self) {
    ProbeDefinitions(self, "caves");
    BindMissing(self);
    ProbeBiomeData(self, "caves");
    ProbeDetermineBiome(self, "caves");
    ProbeExtraPopulation(self, "caves");
    ProbeModifyRandomObject(self, "caves");
}

// GameMaker changes rooms once the running event has ended, so room_goto leads to a later call of
// this function with the new room's number. Other rooms are ignored.
void WorldNoiseRoom(VVObjectBase* self, int32_t room) {
    if (room == kRoomMainMenu) {
        Game_Call(self, f_room_goto, kRoomOverworld);
    } else if (room == kRoomOverworld) {
        ProbeOverworld(self);
        Game_Call(self, f_room_goto, kRoomCaves);
    } else if (room == kRoomCaves) {
        ProbeCaves(self);
        Probe_End(self);
    }
}

// Initialising this constant is what registers the scenario at program start. The null is the
// place of the step callback, not needed because the work is done on entering rooms.
const bool g_registered = Probe_Register({"world_noise", WorldNoiseRoom, nullptr});

} // namespace
