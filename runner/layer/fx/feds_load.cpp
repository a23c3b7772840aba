// The FEDS chunk: a word the reader skips, an entry count and the file offsets of the entries;
// an entry holds the file offsets of the effect's name and of its JSON definition.
#include "runner/layer/fx/feds_load.h"

#include <memory>

#include "runner/layer/fx/effect_info.h"
#include "runner/run/loader/wad_chunk.h"

void FEDS_Load(const CWadChunk& chunk) {
    const uint32_t count = chunk.U32(4);
    chunk.NeedTable(8, count, 4, "the layer effect table");
    const WadImage& image = chunk.Image();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = chunk.U32(8 + 4 * uint64_t(i));
        if (!chunk.Holds(entry, 8)) chunk.Fail("a layer effect entry lies outside the chunk");
        const uint32_t at = entry - chunk.Offset();
        const char* name = Wad_String(image, chunk.U32(at), "a layer effect's name");
        const char* text = Wad_String(image, chunk.U32(at + 4), "a layer effect's definition");
        // Registered before the parse, so that a text whose error is thrown still leaves its
        // empty definition.
        auto info = std::make_unique<EffectInfo>();
        EffectInfo* parsed = info.get();
        EffectDefinitions::Register(name ? name : "", std::move(info));
        parsed->Parse(text);
    }
}
