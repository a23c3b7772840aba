// The chunk table, in the order the chunks are usually written.
#include "runner/run/loader/chunk_table.h"

#include "runner/audio/sounds/audio_chunks.h"
#include "runner/code/compiled/script_table.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/system/console.h"
#include "runner/draw/fonts/font_table.h"
#include "runner/draw/gpu/shader_table.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/pages/texture_chunks.h"
#include "runner/layer/fx/feds_load.h"
#include "runner/lib/assets/language_table.h"
#include "runner/lib/assets/tag_store.h"
#include "runner/motion/paths/motion_path.h"
#include "runner/particles/particles.h"
#include "runner/run/events/timeline_table.h"
#include "runner/run/loader/chunk_lists.h"
#include "runner/run/loader/code_chunk.h"
#include "runner/run/loader/func_load.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/loader/game_options.h"
#include "runner/run/loader/load_error.h"
#include "runner/run/loader/wad_chunk.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/room_table.h"
#include "runner/sequence/anim_curve_chunk.h"
#include "runner/sequence/sequence_chunk.h"

namespace {

// Adapts the loaders of the individual modules to one reader signature and maps each chunk tag to
// its reader. ChunkTable_Find gives the row of a tag, and the row's reader is then called with the
// chunk. Most adapters turn the chunk into a pointer to its data, its size, and the start and size
// of the whole image, then turn a refusal by the module into a load error that names the chunk.
// The sound readers also obey the noAudio setting. Nothing is stored here; results live in the
// modules.
void ReadOptions(const CWadChunk& chunk) {
    const WadImage& image = chunk.Image();
    // Only Malformed ends the load. Ignored, which Option_Load returns for a negative marker with
    // a version other than 2, passes through here and leaves the options as they were.
    if (Option_Load(image.start + chunk.Offset(), chunk.Size(), image.start, image.size) ==
        OptionLoadResult::Malformed)
        Load_Fail("Error on load\nChunk OPTN: the game options cannot be read\n");
}

void ReadObjects(const CWadChunk& chunk) {
    const WadImage& image = chunk.Image();
    // The bytecode version comes from the GEN8 chunk, so the header has to be read before this
    // call or the objects would be read with version 0.
    if (!Object_Load(image.start + chunk.Offset(), chunk.Size(), image.start, image.size,
                     g_GameHeader.bytecodeVersion))
        Load_Fail("Error on load\nChunk OBJT: the objects cannot be read\n");
}

void ReadLanguages(const CWadChunk& chunk) {
    // Offset() counts from the start of the image, so adding it to image.start gives the chunk's
    // own data.
    const WadImage& image = chunk.Image();
    if (!Language_LoadChunk(image.start + chunk.Offset(), chunk.Size(), image.start, image.size))
        Load_Fail("Error on load\nChunk LANG: the language table cannot be read\n");
}

// With no audio the sound chunks are passed over, so no sound exists for the run.
void ReadSounds(const CWadChunk& chunk) {
    const WadImage& image = chunk.Image();
    // The setting is tested first, so with noAudio set the loader is not called and even a damaged
    // chunk cannot end the load.
    if (!g_RunnerSettings.noAudio &&
        !Audio_LoadSoundsChunk(image.start + chunk.Offset(), chunk.Size(), image.start, image.size))
        Load_Fail("Error on load\nChunk SOND: the sounds cannot be read\n");
}

void ReadAudioGroups(const CWadChunk& chunk) {
    const WadImage& image = chunk.Image();
    // Obeys the same switch as the sounds and the audio data; the three have to agree, or one part
    // of the audio would be loaded without the others.
    if (!g_RunnerSettings.noAudio &&
        !Audio_LoadGroupsChunk(image.start + chunk.Offset(), chunk.Size(), image.start, image.size))
        Load_Fail("Error on load\nChunk AGRP: the audio groups cannot be read\n");
}

void ReadAudioData(const CWadChunk& chunk) {
    const WadImage& image = chunk.Image();
    if (!g_RunnerSettings.noAudio &&
        !Audio_LoadAudioChunk(image.start + chunk.Offset(), chunk.Size(), image.start, image.size,
                              0))
        Load_Fail("Error on load\nChunk AUDO: the audio data cannot be read\n");
}

void ReadTags(const CWadChunk& chunk) {
    const WadImage& image = chunk.Image();
    if (!Tags_LoadChunk(image.start + chunk.Offset(), chunk.Size(), image.start, image.size))
        Load_Fail("Error on load\nChunk TAGS: the asset tags cannot be read\n");
}

void ReadScripts(const CWadChunk& chunk) {
    const WadImage& image = chunk.Image();
    if (!Script_Load(image.start + chunk.Offset(), chunk.Size(), image.start, image.size))
        Load_Fail("Error on load\nChunk SCPT: the scripts cannot be read\n");
}

// Drops the bool so that the function fits ChunkReader. Nothing is lost: FUNC_Load returns true on
// each path and reports a bad name or table by failing the load itself.
void ReadFunctions(const CWadChunk& chunk) {
    FUNC_Load(chunk);
}

void ReadFonts(const CWadChunk& chunk) {
    Font_Load(chunk);
}

void ReadShaders(const CWadChunk& chunk) {
    const WadImage& image = chunk.Image();
    if (!Shader_Load(image.start + chunk.Offset(), chunk.Size(), image.start, image.size))
        Load_Fail("Error on load\nChunk SHDR: the shaders cannot be read\n");
}

// A reader of its own, not a null one, so that the console shows the chunk was met; the load then
// goes on.
void ReportNineSlice(const CWadChunk&) {
    RunnerConsole->Output("Nine-slice resource type not handled yet\n");
}

// No tag occurs twice, so the position of a row does not affect which one is found. A null reader
// marks a tag that is known but passed over, which is different from a tag with no row.
const ChunkTableRow kChunkTable[] = {
    {Wad_Tag("GEN8"), GEN8_Load},
    {Wad_Tag("OPTN"), ReadOptions},
    {Wad_Tag("LANG"), ReadLanguages},
    {Wad_Tag("EXTN"), nullptr},
    {Wad_Tag("SOND"), ReadSounds},
    {Wad_Tag("AGRP"), ReadAudioGroups},
    {Wad_Tag("SPRT"), Sprite_Load},
    {Wad_Tag("BGND"), BGND_Load},
    {Wad_Tag("PATH"), Path_LoadChunk},
    {Wad_Tag("SCPT"), ReadScripts},
    {Wad_Tag("GLOB"), GLOB_Load},
    {Wad_Tag("GMEN"), GMEN_Load},
    {Wad_Tag("SHDR"), ReadShaders},
    {Wad_Tag("FONT"), ReadFonts},
    {Wad_Tag("TMLN"), TimeLine_Load},
    {Wad_Tag("OBJT"), ReadObjects},
    {Wad_Tag("ROOM"), Room_Load},
    {Wad_Tag("TPAG"), TPAG_Load},
    {Wad_Tag("TXTR"), TXTR_Load},
    {Wad_Tag("AUDO"), ReadAudioData},
    {Wad_Tag("CODE"), Code_LoadChunk},
    {Wad_Tag("FUNC"), ReadFunctions},
    {Wad_Tag("VARI"), nullptr},
    {Wad_Tag("STRG"), nullptr},
    {Wad_Tag("EMBI"), EMBI_Load},
    {Wad_Tag("TGIN"), TGIN_Load},
    {Wad_Tag("SEQN"), Sequence_LoadChunk},
    {Wad_Tag("TAGS"), ReadTags},
    {Wad_Tag("FEAT"), FEAT_Load},
    {Wad_Tag("FEDS"), FEDS_Load},
    {Wad_Tag("ACRV"), AnimCurve_LoadChunk},
    {Wad_Tag("PSYS"), Particles_LoadPSYS},
    {Wad_Tag("PSEM"), Particles_LoadPSEM},
    {Wad_Tag("NINE"), ReportNineSlice},
    {Wad_Tag("DAFL"), nullptr},
    {Wad_Tag("HELP"), nullptr},
    {Wad_Tag("RASP"), nullptr},
    {Wad_Tag("PSPS"), nullptr},
    {Wad_Tag("STAT"), nullptr},
};

} // namespace

// The pointer refers to the constant table and stays valid for the whole run. Callers have to test
// both the row and its reader before calling.
const ChunkTableRow* ChunkTable_Find(uint32_t tag) {
    for (const ChunkTableRow& row : kChunkTable)
        if (row.tag == tag) return &row;
    return nullptr;
}
