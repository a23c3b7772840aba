// Each wrapped row keeps the handler it had; a wrapper per table entry calls it inside the
// marker.
#include "tests/bench/frame_bench_builtins.h"

#include <array>
#include <iterator>
#include <string>
#include <utility>

#include "game/link/game_value.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/run/profiler/profiler.h"
#include "runner/run/profiler/profiler_state.h"

namespace {

// Puts a generated wrapper in front of each listed drawing built-in that is registered, so that
// its calls run under a profiler marker and the text ones add to a glyph count. One index ties
// everything together: entry i of the name table, of the saved rows and of the wrapper array
// belong to the same built-in. DrawBuiltins_Wrap fills the rows and hands out the marker ids; the
// glyph total only grows, so a caller takes the difference of two readings.
struct DrawBuiltin {
    const char* name;
    bool text; // the third argument is the text drawn
};
const DrawBuiltin kBuiltins[] = {
    {"draw_sprite", false},
    {"draw_sprite_ext", false},
    {"draw_sprite_general", false},
    {"draw_sprite_part", false},
    {"draw_sprite_part_ext", false},
    {"draw_sprite_pos", false},
    {"draw_sprite_stretched", false},
    {"draw_sprite_stretched_ext", false},
    {"draw_sprite_tiled", false},
    {"draw_sprite_tiled_ext", false},
    {"draw_self", false},
    {"draw_text", true},
    {"draw_text_ext", true},
    {"draw_text_colour", true},
    {"draw_text_ext_colour", true},
    {"draw_text_transformed", true},
    {"draw_text_ext_transformed", true},
    {"draw_text_transformed_colour", true},
    {"draw_text_ext_transformed_colour", true},
};
constexpr int32_t kCount = int32_t(std::size(kBuiltins));

struct Row {
    int32_t index = -1;
    BuiltinHandler handler = nullptr;
};
Row g_rows[kCount];
int64_t g_glyphs = 0;

// Counts the bytes that start a UTF-8 code point by leaving out continuation bytes (binary
// 10xxxxxx). For "é" and a line feed, bytes C3 A9 0A, only C3 counts, giving 1.
int64_t Glyphs(const RValue* text) {
    int64_t glyphs = 0;
    for (unsigned char c : CValue(text).Text())
        glyphs += (c & 0xC0) != 0x80 && c != '\n' && c != '\r';
    return glyphs;
}

// A handler is a plain function pointer with no room for its table index, so the index is compiled
// in, one function per entry.
template <int32_t I>
void Wrapped(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc, RValue* args) {
    if (kBuiltins[I].text && argc > 2) g_glyphs += Glyphs(&args[2]);
    // Opened after the glyphs are counted, so the counting is not charged to the built-in; it
    // closes when the handler has returned.
    const ProfilerScope marker(PROFILER_BUILTIN, uint32_t(g_rows[I].index));
    g_rows[I].handler(result, self, other, argc, args);
}

template <int32_t... I>
constexpr std::array<BuiltinHandler, sizeof...(I)> Wrappers(std::integer_sequence<int32_t, I...>) {
    return {Wrapped<I>...};
}
constexpr auto kWrappers = Wrappers(std::make_integer_sequence<int32_t, kCount>());

} // namespace

DrawBuiltinIds DrawBuiltins_Wrap() {
    DrawBuiltinIds ids;
    for (int32_t i = 0; i < kCount; ++i) {
        Row& row = g_rows[i];
        const char* name = nullptr;
        int32_t argumentCount = 0;
        // A skipped entry gets no wrapper and no id, so its missing handler is never called.
        if (!Function_Find(kBuiltins[i].name, &row.index) || row.index >= FUNCTION_INDEX_SCRIPT)
            continue;
        // The handler must be saved before the row is replaced, or the wrapper would end up
        // calling itself.
        Builtin_GetInfo(row.index, &name, &row.handler, &argumentCount);
        Builtin_Replace(kBuiltins[i].name, kWrappers[size_t(i)]);
        const uint32_t id = Profiler_MakeId(PROFILER_BUILTIN, uint32_t(row.index));
        (kBuiltins[i].text ? ids.text : ids.sprites).push_back(id);
    }
    return ids;
}

int64_t DrawBuiltins_Glyphs() {
    return g_glyphs;
}
