// The tile element built-ins: making, testing and removing single placed tiles, and their sprite,
// region, position, scale, colour, alpha and visibility.
#include <iterator>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/system/console.h"
#include "runner/draw/gpu/array_from_reals.h"
#include "runner/layer/elements/element_builtins.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_builtins.h"
#include "runner/run/rooms/room.h"

namespace {

using Tile = CLayerTileElement;

// The cast relies on the lookup being asked for tiles only. Callers test for null, which stands
// for a tile that was not found.
Tile* TileOf(RValue* args) {
    return static_cast<Tile*>(ElementBuiltin_Find(args, LAYER_ELEMENT_TILE));
}

// One argument: any element of the room with the id; two: a tile of that id on the layer.
void F_layer_tile_exists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    // The answer is 0 until a lookup succeeds, so a wrong count or a missing room also reads as
    // "does not exist".
    Result_SetReal(result, 0);
    if (argc != 1 && argc != 2) {
        Error_Report("layer_tile_exists() - takes one or two parameters");
        return;
    }
    if (argc == 2) {
        // The two-argument form leaves both the layer and the id to the shared lookup, limited to
        // the tile kind.
        Result_SetReal(result, ElementBuiltin_Exists(args, LAYER_ELEMENT_TILE));
        return;
    }
    CRoom* room = Layer_GetTargetRoom();
    const int32_t id = Arg_GetInt32(args, 0);
    if (room && Layer_FindElement(room, id)) Result_SetReal(result, 1);
}

// The arguments run layer, x, y, sprite, left, top, width, height, so the sprite comes fourth
// although it is stored first. Scale, blend and alpha are not arguments and keep what the pool's
// tile brings.
void F_layer_tile_create(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 8, "layer_tile_create", -1, -1)) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = Layer_GetFromArg(room, args, 0);
    // A missing layer is only a console notice, and it is tested before a tile is taken from the
    // pool, so the early return has nothing to give back.
    if (!layer) {
        RunnerConsole->Output("layer_tile_create() - could not find specified layer in current "
                              "room\n");
        return;
    }
    Tile* e = LayerPool_TakeTile();
    e->sprite = Arg_GetInt32(args, 3);
    e->x = Arg_GetFloat(args, 1);
    e->y = Arg_GetFloat(args, 2);
    e->left = Arg_GetInt32(args, 4);
    e->top = Arg_GetInt32(args, 5);
    e->width = Arg_GetInt32(args, 6);
    e->height = Arg_GetInt32(args, 7);
    e->visible = true;
    // The last argument tells whether the target room is the one now running; built-ins can also
    // work on another room.
    Layer_AddElement(room, layer, e, room == Run_CurrentRoom);
    // The id is read after the tile has joined the layer, and it is what the other tile built-ins
    // take as argument 0.
    Result_SetReal(result, e->id);
}

// Passes everything on, the count check included; only the name for the message is its own.
void F_layer_tile_destroy(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    ElementBuiltin_Destroy(r, c, a, "layer_tile_destroy");
}

// The members whose wrong count names them in double quotes.
template <class T, T Tile::*Field, T (*Read)(RValue*, int32_t)>
void Set(RValue* result, int32_t argc, RValue* args, const char* quotedName) {
    // The quotes are part of the name passed in, so the message shows them without further
    // formatting.
    if (!ElementBuiltin_Start(result, argc, 2, quotedName, -1, -1)) return;
    // The value is read only when the tile exists; for a missing tile the call changes nothing and
    // prints nothing here.
    if (Tile* e = TileOf(args)) e->*Field = Read(args, 1);
}

// Shortens the float setters: only the member is left to name, with the type and the argument
// reader fixed.
template <float Tile::*Field> constexpr auto SetFloat = Set<float, Field, Arg_GetFloat>;

// Swaps the sprite alone; the region set at creation or by layer_tile_region stays as it was.
void F_layer_tile_change(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Set<int32_t, &Tile::sprite, Arg_GetInt32>(r, c, a, "\"layer_tile_change\"");
}
// Stores the colour as a plain integer. Reading it back goes through ElementBuiltin_SetColour
// instead of the common getter.
void F_layer_tile_blend(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Set<int32_t, &Tile::blend, Arg_GetInt32>(r, c, a, "\"layer_tile_blend\"");
}
void F_layer_tile_xscale(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&Tile::xscale>(r, c, a, "\"layer_tile_xscale\"");
}
void F_layer_tile_yscale(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&Tile::yscale>(r, c, a, "\"layer_tile_yscale\"");
}
// Stored as given, with no limiting to the range 0 to 1 here.
void F_layer_tile_alpha(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&Tile::alpha>(r, c, a, "\"layer_tile_alpha\"");
}
// Moves the tile without touching its region; x and y are the same members that layer_tile_create
// fills.
void F_layer_tile_x(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&Tile::x>(r, c, a, "\"layer_tile_x\"");
}
void F_layer_tile_y(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&Tile::y>(r, c, a, "\"layer_tile_y\"");
}

// Any value but 0, a NaN included, shows the tile.
void F_layer_tile_visible(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                          RValue* args) {
    // Not built on Set, because the argument is compared with 0 and not stored as read.
    if (!ElementBuiltin_Start(result, argc, 2, "\"layer_tile_visible\"", -1, -1)) return;
    if (Tile* e = TileOf(args)) e->visible = Arg_GetFloat(args, 1) != 0.0f;
}

// Arguments 1 to 4 are left, top, width and height, the order in which layer_tile_get_region
// returns them. The values are stored without a check against the sprite's size.
void F_layer_tile_region(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 5, "layer_tile_region", -1, -1)) return;
    Tile* e = TileOf(args);
    // Leaves before the four arguments are read, so a missing tile costs no conversions.
    if (!e) return;
    e->left = Arg_GetInt32(args, 1);
    e->top = Arg_GetInt32(args, 2);
    e->width = Arg_GetInt32(args, 3);
    e->height = Arg_GetInt32(args, 4);
}

// Reads one member as a real. The initial value goes to the common start, and only a found tile
// writes over the result afterwards. Floats are widened as they are, so an alpha set to 0.1 reads
// back as about 0.1000000015, which matters to scripts that compare for equality.
template <class T, T Tile::*Field>
void Get(RValue* result, int32_t argc, RValue* args, const char* quotedName, double initial) {
    if (!ElementBuiltin_Start(result, argc, 1, quotedName, -1, initial)) return;
    if (const Tile* e = TileOf(args)) Result_SetReal(result, static_cast<double>(e->*Field));
}

// The initial value differs between getters: -1 for the sprite, 1 for the two scales and 0 for the
// others.
void F_layer_tile_get_sprite(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Get<int32_t, &Tile::sprite>(r, c, a, "\"layer_tile_get_sprite\"", -1);
}
void F_layer_tile_get_xscale(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Get<float, &Tile::xscale>(r, c, a, "\"layer_tile_get_xscale\"", 1);
}
void F_layer_tile_get_yscale(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Get<float, &Tile::yscale>(r, c, a, "\"layer_tile_get_yscale\"", 1);
}
void F_layer_tile_get_alpha(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Get<float, &Tile::alpha>(r, c, a, "\"layer_tile_get_alpha\"", 0);
}
void F_layer_tile_get_x(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Get<float, &Tile::x>(r, c, a, "\"layer_tile_get_x\"", 0);
}
void F_layer_tile_get_y(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Get<float, &Tile::y>(r, c, a, "\"layer_tile_get_y\"", 0);
}
// The bool is converted by the cast in Get, so scripts receive 1 or 0.
void F_layer_tile_get_visible(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Get<bool, &Tile::visible>(r, c, a, "\"layer_tile_get_visible\"", 0);
}

// Separate from Get because the stored integer is turned into a result by the shared colour
// helper.
void F_layer_tile_get_blend(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                            RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 1, "\"layer_tile_get_blend\"", -1, 0)) return;
    if (const Tile* e = TileOf(args)) ElementBuiltin_SetColour(result, e->blend);
}

void F_layer_tile_get_region(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                             RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 1, "layer_tile_get_region", -1, -1)) return;
    const Tile* e = TileOf(args);
    if (!e) return;
    // The order left, top, width, height is what scripts index by: element 2 is the width.
    const double region[] = {double(e->left), double(e->top), double(e->width), double(e->height)};
    CreateArrayFromReals(result, region, 4);
}

// Binds a handler to its argument count at compile time. The count must agree with the one the
// handler gives to ElementBuiltin_Start and with the third member of the row.
template <int32_t N, BuiltinHandler H> constexpr BuiltinHandler Fixed = Builtin_Fixed<N, H>;

// layer_tile_exists is the one row without the Fixed wrapper, since it accepts one or two
// arguments and counts them itself.
const BuiltinFunction kRows[] = {
    {"layer_tile_exists", F_layer_tile_exists, 2},
    {"layer_tile_create", Fixed<8, F_layer_tile_create>, 8},
    {"layer_tile_destroy", Fixed<1, F_layer_tile_destroy>, 1},
    {"layer_tile_change", Fixed<2, F_layer_tile_change>, 2},
    {"layer_tile_xscale", Fixed<2, F_layer_tile_xscale>, 2},
    {"layer_tile_yscale", Fixed<2, F_layer_tile_yscale>, 2},
    {"layer_tile_blend", Fixed<2, F_layer_tile_blend>, 2},
    {"layer_tile_alpha", Fixed<2, F_layer_tile_alpha>, 2},
    {"layer_tile_x", Fixed<2, F_layer_tile_x>, 2},
    {"layer_tile_y", Fixed<2, F_layer_tile_y>, 2},
    {"layer_tile_region", Fixed<5, F_layer_tile_region>, 5},
    {"layer_tile_visible", Fixed<2, F_layer_tile_visible>, 2},
    {"layer_tile_get_sprite", Fixed<1, F_layer_tile_get_sprite>, 1},
    {"layer_tile_get_xscale", Fixed<1, F_layer_tile_get_xscale>, 1},
    {"layer_tile_get_yscale", Fixed<1, F_layer_tile_get_yscale>, 1},
    {"layer_tile_get_blend", Fixed<1, F_layer_tile_get_blend>, 1},
    {"layer_tile_get_alpha", Fixed<1, F_layer_tile_get_alpha>, 1},
    {"layer_tile_get_x", Fixed<1, F_layer_tile_get_x>, 1},
    {"layer_tile_get_y", Fixed<1, F_layer_tile_get_y>, 1},
    {"layer_tile_get_region", Fixed<1, F_layer_tile_get_region>, 1},
    {"layer_tile_get_visible", Fixed<1, F_layer_tile_get_visible>, 1},
};

} // namespace

// The handlers and the table are local to this file, so this call is how scripts come to reach
// them; a new built-in needs a row above.
void LayerTile_RegisterBuiltins() {
    Function_AddRows(kRows);
}
