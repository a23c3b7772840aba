// The world's value noise: lattice values drawn from the engine generator reseeded per corner,
// fractal sums of them, and the biome data sample of a point. Every call leaves the generator
// freshly seeded with the seed it found.
#include "game/link/game_script.h"

// Turns a world position into four smooth values and a biome. A sample runs from get_biome_data_at
// through improved_noise, which sums octaves of simple_noise, and comes back clamped to 0..1. The
// layers share one piece of state, the engine's random seed: each derives its corner seeds from
// the seed it finds, so that seed must be back in place before the next layer starts.
GAME_VAR(simple_noise)
GAME_VAR(improved_noise)
GAME_VAR(get_biome_data_at)
GAME_VAR(determine_biome)
GAME_VAR(temp_scale)
GAME_VAR(elevation_scale)
GAME_VAR(wall_scale)
GAME_VAR(rarity_scale)
GAME_VAR(chunk_pixel_width)
GAME_FUNCTION(random_get_seed)
GAME_FUNCTION(random_set_seed)
GAME_FUNCTION(random)
GAME_FUNCTION(floor)
GAME_FUNCTION(lerp)
GAME_FUNCTION(clamp)
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")

namespace {

// Large factors keep the seeds of neighbouring corners far apart: a step in i moves the seed by
// 73856093, one in j by 19349663.
constexpr double kPrimeX = 73856093;
constexpr double kPrimeY = 19349663;
constexpr int32_t kObjChunkLoader = 14;

// One field of the world: its frequency global and its fractal parameters.
struct Field {
    // A pointer to the name, so the scale is read from the global at each sample, not once at
    // start-up.
    const NameRef* scale;
    int32_t octaves;
    double persistence;
    // Octave i adds offset + i * 1000 to the seed: the three temperature octaves use 2000, 3000
    // and 4000.
    double offset;
};

const Field kTemperature{&v_temp_scale, 3, 0.4, 2000};
const Field kElevation{&v_elevation_scale, 4, 0.6, 3000};
const Field kWalls{&v_wall_scale, 3, 0.5, 4000};
const Field kRarity{&v_rarity_scale, 3, 0.3, 5000};

// The value of lattice point (i, j): the first draw after seeding with the corner seed.
double Corner(VVObjectBase* self, double s, double i, double j) {
    Game_Call(self, f_random_set_seed, (s + i * kPrimeX) + j * kPrimeY);
    return Game_Call(self, f_random, 1).Real();
}

// Eases a fraction so that the slope is zero at 0 and 1 and neighbouring cells join without a
// crease; 0.25 becomes 0.15625.
double Smooth(double f) {
    return f * f * (3 - 2 * f);
}

CValue Sample(VVObjectBase* self, const CValue& nx, const CValue& ny, const Field& field) {
    const CValue value = Game_CallMethodOf(self, CValue::Object(self), v_improved_noise, nx, ny,
                                           Game_GetGlobal(*field.scale), field.octaves,
                                           field.persistence, field.offset);
    return Game_Call(self, f_clamp, value, 0, 1);
}

} // namespace

GAME_METHOD(obj_chunk_loader, simple_noise) {
    VVObjectBase* self = call.self;
    const double scale = call.Arg(2).Real();
    const CValue old = Game_Call(self, f_random_get_seed);
    const double s = old.Real() + call.Arg(3).Real();
    const double xs = call.Arg(0).Real() * scale;
    const double ys = call.Arg(1).Real() * scale;
    // Floor, not truncation, keeps the fraction from going negative left of the origin: -0.25
    // gives corner -1 and fraction 0.75.
    const double x0 = Game_Call(self, f_floor, xs).Real();
    const double y0 = Game_Call(self, f_floor, ys).Real();
    const double x1 = x0 + 1;
    const double y1 = y0 + 1;
    const double c00 = Corner(self, s, x0, y0);
    const double c10 = Corner(self, s, x1, y0);
    const double c01 = Corner(self, s, x0, y1);
    const double c11 = Corner(self, s, x1, y1);
    const double fx = Smooth(xs - x0);
    const double fy = Smooth(ys - y0);
    const CValue a = Game_Call(self, f_lerp, c00, c10, fx);
    const CValue b = Game_Call(self, f_lerp, c01, c11, fx);
    const CValue r = Game_Call(self, f_lerp, a, b, fy);
    // Corner has reseeded the generator four times; without this the next octave would build on
    // the last corner's seed.
    Game_Call(self, f_random_set_seed, old);
    return r;
}

GAME_METHOD(obj_chunk_loader, improved_noise) {
    VVObjectBase* self = call.self;
    const CValue nx = call.Arg(0);
    const CValue ny = call.Arg(1);
    const int32_t octaves = call.Arg(3).Int();
    const double persistence = call.Arg(4).Real();
    const double offset = call.Arg(5).Real();
    const CValue old = Game_Call(self, f_random_get_seed);
    double total = 0;
    double frequency = call.Arg(2).Real();
    double amplitude = 1;
    double sum = 0;
    for (int32_t i = 0; i < octaves; ++i) {
        const CValue layer = Game_CallMethodOf(self, CValue::Object(self), v_simple_noise, nx, ny,
                                               frequency, offset + i * 1000);
        total += layer.Real() * amplitude;
        sum += amplitude;
        amplitude *= persistence;
        frequency *= 2;
    }
    Game_Call(self, f_random_set_seed, old);
    // Dividing by the summed amplitudes keeps the range of a single layer: persistence 0.4 over
    // three octaves sums to 1 + 0.4 + 0.16 = 1.56. At least one octave is needed, as the sum is
    // otherwise 0.
    return total / sum;
}

GAME_METHOD(obj_chunk_loader, get_biome_data_at) {
    VVObjectBase* self = call.self;
    const CValue nx = call.Arg(0);
    const CValue ny = call.Arg(1);
    const CValue temperature = Sample(self, nx, ny, kTemperature);
    const CValue elevation = Sample(self, nx, ny, kElevation);
    const CValue walls = Sample(self, nx, ny, kWalls);
    const CValue rarity = Sample(self, nx, ny, kRarity);
    // Walls take no part in the choice of biome; they are only handed on in the result.
    const CValue biome = Game_CallMethodOf(self, CValue::Object(self), v_determine_biome,
                                           temperature, elevation, rarity);
    return Game_Call(self, f_new_object, "biome", biome, "temperature", temperature, "elevation",
                     elevation, "walls", walls, "rarity", rarity);
}
