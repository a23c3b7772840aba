// The particle tests' games.
#include "tests/particles/particle_game.h"

#include "tools/datafile/data_file_writer.h"

#include <cstring>

using namespace datafile;

namespace {

// Assembles a small game in memory, record by record, and returns the bytes of its data file. Game
// fills the writer; the emitter, system and room numbers used in it follow the order of the Add
// calls, so moving one breaks the references. ParticleGame_Build turns that writer into bytes as
// it stands. ParticleGame_BuildFaulty starts from the same game and either adds one bad emitter
// before building, or builds first and overwrites a single 32-bit word in the result.
DataFileWriter Game(bool additive, ParticleEmitterRecord* sparksOut = nullptr) {
    DataFileWriter w;
    w.Header().windowWidth = 64;
    w.Header().windowHeight = 48;
    w.Header().roomOrder = {0};
    ParticleEmitterRecord sparks;
    sparks.name = "em_sparks";
    sparks.mode = 1;
    sparks.number = 40;
    sparks.x = 32;
    sparks.y = 24;
    sparks.width = 16;
    sparks.height = 8;
    sparks.shape = 2;
    sparks.sizeXMin = sparks.sizeXMax = sparks.sizeYMin = sparks.sizeYMax = 0.1f;
    sparks.colour[0] = sparks.colour[1] = sparks.colour[2] = kSparkColour;
    sparks.additive = additive;
    if (sparksOut) *sparksOut = sparks;
    w.AddParticleEmitter(sparks);
    ParticleEmitterRecord dim;
    dim.name = "em_dim";
    dim.enabled = false;
    dim.regionShape = 1;
    dim.colour[0] = kDimColour;
    dim.lifeMin = 7.9f;
    dim.lifeMax = 12.2f;
    w.AddParticleEmitter(dim);
    ParticleSystemRecord system;
    system.name = "ps_sparks";
    system.xorigin = 5;
    system.yorigin = 6;
    system.emitters = {0, 1};
    w.AddParticleSystem(system);
    w.AddEmptyParticleSystem();
    RoomRecord r;
    r.name = "rm_sparks";
    r.width = 64;
    r.height = 48;
    r.colour = kSparkRoomColour;
    RoomLayer effects;
    effects.name = "Effects";
    effects.id = 1;
    effects.kind = 3;
    effects.depth = 10;
    RoomLayerParticle element;
    element.name = "sparks";
    element.system = 0;
    effects.particles = {element};
    RoomLayer back;
    back.name = "Back";
    back.id = 2;
    back.kind = 3;
    back.depth = 100;
    r.layers = {effects, back};
    w.AddRoom(r);
    RoomRecord next;
    next.name = "rm_next";
    RoomLayer named;
    named.name = "effects";
    named.id = 3;
    named.kind = 3;
    named.depth = 5;
    RoomLayer ground;
    ground.name = "Ground";
    ground.id = 4;
    ground.kind = 3;
    ground.depth = 0;
    next.layers = {named, ground};
    w.AddRoom(next);
    RoomRecord bare;
    bare.name = "rm_bare";
    w.AddRoom(bare);
    w.Header().roomOrder = {0, 1, 2};
    return w;
}

// The file offset of the first occurrence of the bytes.
size_t Find(const std::vector<uint8_t>& file, const void* bytes, size_t n) {
    // Testing i + n against the size keeps a file shorter than n from being read at all.
    for (size_t i = 0; i + n <= file.size(); ++i)
        if (std::memcmp(&file[i], bytes, n) == 0) return i;
    // No match also gives 0, so callers must look for bytes the file is sure to hold.
    return 0;
}

} // namespace

std::vector<uint8_t> ParticleGame_Build(bool additive) {
    return Game(additive).Build();
}

std::vector<uint8_t> ParticleGame_BuildFaulty(ParticleGameFault fault) {
    DataFileWriter w = Game(false);
    if (fault == FAULT_SHAPE || fault == FAULT_SPRITE) {
        // The bad emitter comes after the two good ones, as number 2, and the system lists only 0
        // and 1, so the rest of the game is unchanged.
        ParticleEmitterRecord bad;
        bad.name = "em_bad";
        if (fault == FAULT_SHAPE)
            bad.shape = 14;
        else
            bad.sprite = 5;
        w.AddParticleEmitter(bad);
        return w.Build();
    }
    std::vector<uint8_t> file = w.Build();
    if (fault == FAULT_SYSTEM_NAME) {
        const size_t chunk = Find(file, "PSYS", 4);
        uint32_t entry = 0;
        // Past the tag and length (8 bytes) come one word, the entry count and then the first
        // entry's file offset, hence chunk + 16.
        std::memcpy(&entry, &file[chunk + 8 + 8], 4);
        // An entry's first word is its name's file offset; for a 5000-byte file this writes 5100.
        const uint32_t past = uint32_t(file.size()) + 100;
        std::memcpy(&file[entry], &past, 4);
        return file;
    }
    const char* tag = fault == FAULT_EMITTER_COUNT ? "PSYS" : "PSEM";
    const size_t chunk = Find(file, tag, 4);
    // PSYS: the first entry's emitter count; PSEM: the entry count.
    size_t at = chunk + 8 + 4;
    if (fault == FAULT_EMITTER_COUNT) {
        uint32_t entry = 0;
        // The emitter count lies inside the entry, 0x14 bytes from its start, so the entry's
        // offset is followed first.
        std::memcpy(&entry, &file[chunk + 8 + 8], 4);
        at = entry + 0x14;
    }
    const uint32_t huge = 0x10000;
    std::memcpy(&file[at], &huge, 4);
    return file;
}
