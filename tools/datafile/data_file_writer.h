// Builds a game data file: the FORM container and its chunks, with every file offset fixed up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/datafile/records.h"
#include "tools/datafile/shader_records.h"
#include "tools/datafile/sprite_record.h"
#include "tools/datafile/string_table.h"

namespace datafile {

class DataFileWriter {
  public:
    // The header chunk, always written; its bytecode version picks the code, variable and
    // function layouts (15 and above: the new ones).
    GameHeader& Header() { return m_header; }
    const GameHeader& Header() const { return m_header; }
    bool NewCodeLayout() const { return m_header.bytecodeVersion >= 15; }

    // A string-table entry; the index bytecode string operands use. Texts are deduplicated.
    uint32_t AddString(std::string_view text) { return m_strings.Intern(text); }

    // Variables: the counts of the new layout's header and the entries in order.
    void SetVariableCounts(const VariableCounts& counts);
    uint32_t AddVariable(VariableRecord variable);

    // Functions and the rows of the code-locals block (new layout).
    uint32_t AddFunction(FunctionRecord function);
    void AddCodeLocals(CodeLocals locals);

    // Code entries, in the order of the compiled game's code-entry table; returns the row.
    uint32_t AddCode(CodeEntry entry);

    // Scripts, by index; an empty slot is written as offset 0.
    uint32_t AddScript(ScriptRecord script);
    uint32_t AddEmptyScript();

    // Fonts, by index; an empty slot is written as offset 0.
    uint32_t AddFont(FontRecord font);
    uint32_t AddEmptyFont();

    // Objects, by index; an empty slot is written as offset 0.
    uint32_t AddObject(ObjectRecord object);
    uint32_t AddEmptyObject();
    // An object added before (not an empty slot), to finish once the names it uses are known.
    ObjectRecord& ObjectAt(uint32_t index) { return *m_objects[index]; }
    ScriptRecord& ScriptAt(uint32_t index) { return *m_scripts[index]; }

    // Timelines, by index; an empty slot is written as offset 0.
    uint32_t AddTimeline(TimelineRecord timeline);
    uint32_t AddEmptyTimeline();
    // Animation curves (ACRV), by index; an empty slot is written as offset 0.
    uint32_t AddAnimCurve(AnimCurveRecord curve);
    uint32_t AddEmptyAnimCurve();
    // The last curve added (it must not be an empty slot).
    AnimCurveRecord& LastAnimCurve() { return *m_animCurves.back(); }
    // Paths, by index; an empty slot is written as offset 0.
    uint32_t AddPath(PathRecord path);
    uint32_t AddEmptyPath();
    // Sequences (SEQN), by index; an empty slot is written as offset 0.
    uint32_t AddSequence(SequenceRecord sequence);
    uint32_t AddEmptySequence();
    // Particle emitters (PSEM) and particle systems (PSYS), by index; an empty slot is written
    // as offset 0.
    uint32_t AddParticleEmitter(ParticleEmitterRecord emitter) {
        m_particleEmitters.emplace_back(std::move(emitter));
        return uint32_t(m_particleEmitters.size() - 1);
    }
    uint32_t AddParticleSystem(ParticleSystemRecord system) {
        m_particleSystems.emplace_back(std::move(system));
        return uint32_t(m_particleSystems.size() - 1);
    }
    uint32_t AddEmptyParticleSystem() {
        m_particleSystems.emplace_back();
        return uint32_t(m_particleSystems.size() - 1);
    }
    // Sprites, by index; an empty slot is written as offset 0.
    uint32_t AddSprite(SpriteRecord sprite);
    uint32_t AddEmptySprite();
    // Rooms, by index; an empty slot is written as offset 0.
    uint32_t AddRoom(RoomRecord room);
    uint32_t AddEmptyRoom();
    // The last room added (it must not be an empty slot).
    RoomRecord& LastRoom() { return *m_rooms.back(); }
    // A room added before (not an empty slot).
    RoomRecord& RoomAt(uint32_t index) { return *m_rooms[index]; }

    // Code ids of the global-init and game-end lists; setting a list writes its chunk.
    void SetGlobalInit(std::vector<uint32_t> codeIds) { m_globalInit = std::move(codeIds); }
    void SetGameEnd(std::vector<uint32_t> codeIds) { m_gameEnd = std::move(codeIds); }

    // The options chunk, written once asked for.
    GameOptions& Options();
    // The feature list; setting it writes its chunk, also when empty.
    void SetFeatures(std::vector<std::string> features) { m_features = std::move(features); }
    // The language chunk, written once asked for.
    LanguageTable& Languages();
    // The asset tags chunk, written once asked for.
    TagTable& Tags();

    // Shaders, by index; an empty slot is written as offset 0.
    uint32_t AddShader(ShaderAsset shader);
    uint32_t AddEmptyShader();
    // Layer-effect definitions, in order; any written makes the FEDS chunk.
    void AddEffect(EffectDefinition effect) { m_effects.push_back(std::move(effect)); }
    // Texture pages (TXTR), page entries (TPAG), embedded images (EMBI, version 1) and texture
    // groups (TGIN, version 1); each returns its index. A chunk is written once it has a record.
    uint32_t AddTexturePage(TexturePageRecord page);
    uint32_t AddPageEntry(PageEntryRecord entry);
    uint32_t AddEmbeddedImage(EmbeddedImageRecord image);
    uint32_t AddTextureGroup(TextureGroupRecord group);
    // Backgrounds (BGND), by index; an empty slot is written as offset 0.
    uint32_t AddBackground(BackgroundRecord background);
    uint32_t AddEmptyBackground();

    // Sounds (SOND), audio groups (AGRP) and the main file's audio data blocks (AUDO), by
    // index; an empty slot is written as offset 0.
    uint32_t AddSound(SoundRecord sound);
    uint32_t AddEmptySound();
    uint32_t AddAudioGroup(std::string name);
    uint32_t AddEmptyAudioGroup();
    uint32_t AddAudioData(std::vector<uint8_t> bytes);
    uint32_t AddEmptyAudioData();

    // Extension packages (EXTN), by index; an empty slot is written as offset 0.
    uint32_t AddExtension(ExtensionPackageRecord package) {
        m_extensions.emplace_back(std::move(package));
        return uint32_t(m_extensions.size() - 1);
    }
    uint32_t AddEmptyExtension() {
        m_extensions.emplace_back();
        return uint32_t(m_extensions.size() - 1);
    }

    // A chunk of given bytes, placed where its tag belongs among the others (after a written
    // chunk of the same tag); unknown tags go last, in the order added.
    void AddRawChunk(const char (&tag)[5], std::vector<uint8_t> data);

    // The whole file. Throws std::invalid_argument when the records are inconsistent.
    std::vector<uint8_t> Build() const;
    // An audio group file: the container with the audio data blocks' chunk alone.
    std::vector<uint8_t> BuildAudioGroup() const;
    // Builds and writes the file; false when it cannot be written.
    bool Save(const std::string& path) const;

    // Read by the chunk writers.
    const std::optional<VariableCounts>& VariableCountsSet() const { return m_variableCounts; }
    const std::vector<VariableRecord>& Variables() const { return m_variables; }
    const std::vector<FunctionRecord>& Functions() const { return m_functions; }
    const std::vector<CodeLocals>& CodeLocalsRows() const { return m_codeLocals; }
    const std::vector<CodeEntry>& Code() const { return m_code; }
    const std::vector<std::optional<ScriptRecord>>& Scripts() const { return m_scripts; }
    const std::vector<std::optional<FontRecord>>& Fonts() const { return m_fonts; }
    const std::vector<std::optional<ObjectRecord>>& Objects() const { return m_objects; }
    const std::vector<std::optional<TimelineRecord>>& Timelines() const { return m_timelines; }
    const std::vector<std::optional<AnimCurveRecord>>& AnimCurves() const {
        return m_animCurves;
    }
    const std::vector<std::optional<RoomRecord>>& Rooms() const { return m_rooms; }
    const std::vector<std::optional<PathRecord>>& Paths() const { return m_paths; }
    const std::vector<std::optional<SequenceRecord>>& Sequences() const { return m_sequences; }
    const std::vector<std::optional<ParticleEmitterRecord>>& ParticleEmitters() const {
        return m_particleEmitters;
    }
    const std::vector<std::optional<ParticleSystemRecord>>& ParticleSystems() const {
        return m_particleSystems;
    }
    const std::vector<std::optional<SpriteRecord>>& Sprites() const { return m_sprites; }
    const std::optional<std::vector<uint32_t>>& GlobalInit() const { return m_globalInit; }
    const std::optional<std::vector<uint32_t>>& GameEnd() const { return m_gameEnd; }
    const std::optional<GameOptions>& OptionsSet() const { return m_options; }
    const std::optional<std::vector<std::string>>& Features() const { return m_features; }
    const std::optional<LanguageTable>& LanguagesSet() const { return m_languages; }
    const std::optional<TagTable>& TagsSet() const { return m_tags; }
    const std::vector<std::optional<ShaderAsset>>& Shaders() const { return m_shaders; }
    const std::vector<EffectDefinition>& Effects() const { return m_effects; }
    const std::vector<TexturePageRecord>& TexturePages() const { return m_texturePages; }
    const std::vector<PageEntryRecord>& PageEntries() const { return m_pageEntries; }
    const std::vector<EmbeddedImageRecord>& EmbeddedImages() const { return m_embeddedImages; }
    const std::vector<TextureGroupRecord>& TextureGroups() const { return m_textureGroups; }
    const std::vector<std::optional<BackgroundRecord>>& Backgrounds() const {
        return m_backgrounds;
    }

    const std::vector<std::optional<SoundRecord>>& Sounds() const { return m_sounds; }
    const std::vector<std::optional<ExtensionPackageRecord>>& Extensions() const {
        return m_extensions;
    }
    const std::vector<std::optional<std::string>>& AudioGroups() const { return m_audioGroups; }
    const std::vector<std::optional<std::vector<uint8_t>>>& AudioData() const {
        return m_audioData;
    }

  private:
    struct RawChunk {
        uint32_t tag;
        std::vector<uint8_t> data;
    };

    GameHeader m_header;
    StringTable m_strings;
    std::optional<VariableCounts> m_variableCounts;
    std::vector<VariableRecord> m_variables;
    std::vector<FunctionRecord> m_functions;
    std::vector<CodeLocals> m_codeLocals;
    std::vector<CodeEntry> m_code;
    std::vector<std::optional<ScriptRecord>> m_scripts;
    std::vector<std::optional<FontRecord>> m_fonts;
    std::vector<std::optional<ObjectRecord>> m_objects;
    std::vector<std::optional<TimelineRecord>> m_timelines;
    std::vector<std::optional<AnimCurveRecord>> m_animCurves;
    std::vector<std::optional<PathRecord>> m_paths;
    std::vector<std::optional<RoomRecord>> m_rooms;
    std::vector<std::optional<SequenceRecord>> m_sequences;
    std::vector<std::optional<ParticleEmitterRecord>> m_particleEmitters;
    std::vector<std::optional<ParticleSystemRecord>> m_particleSystems;
    std::vector<std::optional<SpriteRecord>> m_sprites;
    std::optional<std::vector<uint32_t>> m_globalInit;
    std::optional<std::vector<uint32_t>> m_gameEnd;
    std::optional<GameOptions> m_options;
    std::optional<std::vector<std::string>> m_features;
    std::optional<LanguageTable> m_languages;
    std::optional<TagTable> m_tags;
    std::vector<std::optional<ShaderAsset>> m_shaders;
    std::vector<EffectDefinition> m_effects;
    std::vector<TexturePageRecord> m_texturePages;
    std::vector<PageEntryRecord> m_pageEntries;
    std::vector<EmbeddedImageRecord> m_embeddedImages;
    std::vector<TextureGroupRecord> m_textureGroups;
    std::vector<std::optional<BackgroundRecord>> m_backgrounds;
    std::vector<std::optional<SoundRecord>> m_sounds;
    std::vector<std::optional<ExtensionPackageRecord>> m_extensions;
    std::vector<std::optional<std::string>> m_audioGroups;
    std::vector<std::optional<std::vector<uint8_t>>> m_audioData;
    std::vector<RawChunk> m_raw;
};

} // namespace datafile
