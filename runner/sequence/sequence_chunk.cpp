// The SEQN chunk: u32 (not read), u32 N, N sequence record offsets (0: none). Offsets count
// from the start of the file; every read is checked against the chunk.
//
// A sequence: name, i32 loop mode, f32 speed, i32 speed type, f32 length, i32 x origin, i32 y
// origin, f32 volume, message keyframes (count, records), tracks (count, records), function
// entries (count, i32 event, name), moment keyframes (count, records).
// A keyframe: f32 frame, f32 length, u32 stretch, u32 disabled, i32 channel count, channels.
// A track: type name ("LF" + the kind's name), name, i32 parameter kind, i32 traits, u32
// applies once, i32 tag count, i32 owned-resource count, i32 sub-track count, the tags (kind,
// and the linked track id for a link), the owned resources (a type name, "LFAnimCurve"
// followed by a curve), the sub-tracks, then from the next 4-byte boundary the keyframes.
#include "runner/sequence/sequence_chunk.h"

#include <cstring>

#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/objects/object_container.h"
#include "runner/run/loader/wad_chunk.h"
#include "runner/sequence/anim_curve.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_track.h"

namespace {

// Reads sequence records into live objects with one cursor that moves forward through the chunk. A
// sequence record pulls in its event keys and tracks, a track recursively pulls in its curves and
// sub-tracks and then its own keyframes, and a key pulls in its channels. No field can be skipped
// or reordered, because the position of each depends on everything read before it. The two loaders
// at the end differ in where the finished sequence is registered.
constexpr uint32_t kKeyframeHeaderSize = 20;
// Six 4-byte floats: position, value, and the x and y of the two handles.
constexpr uint32_t kPointSize = 24;

struct NamedType {
    const char* name;
    int32_t type;
};

const NamedType kTrackTypes[] = {
    {"GraphicTrack", SEQ_TRACK_GRAPHIC},
    {"AudioTrack", SEQ_TRACK_AUDIO},
    {"RealTrack", SEQ_TRACK_REAL},
    {"ColourTrack", SEQ_TRACK_COLOUR},
    {"BoolTrack", SEQ_TRACK_BOOL},
    {"StringTrack", SEQ_TRACK_STRING},
    {"SequenceTrack", SEQ_TRACK_SEQUENCE},
    {"ClipMaskTrack", SEQ_TRACK_CLIPMASK},
    {"ClipMask_Mask", SEQ_TRACK_CLIPMASK_MASK},
    {"ClipMask_Subject", SEQ_TRACK_CLIPMASK_SUBJECT},
    {"GroupTrack", SEQ_TRACK_GROUP},
    {"SpriteFramesTrack", SEQ_TRACK_SPRITE_FRAMES},
    {"InstanceTrack", SEQ_TRACK_INSTANCE},
    {"TextTrack", SEQ_TRACK_TEXT},
    {"ParticleTrack", SEQ_TRACK_PARTICLE},
    {"AudioEffectTrack", SEQ_TRACK_AUDIO_EFFECT},
};

// The cursor `at` counts from the start of the chunk, while record offsets count from the start of
// the file, so c.Offset() is subtracted on entry to a record and added back for alignment. The
// chunk is held by reference and must outlive the reader.
class CSequenceReader {
  public:
    explicit CSequenceReader(const CWadChunk& chunk) : c(chunk) {}

    void Sequence(CSequence* s, uint32_t fileOffset) {
        // 36 bytes cover the eight fixed fields and the count of message keyframes; the lists
        // after them are checked by Count.
        if (!c.Holds(fileOffset, 36))
            c.Fail("a sequence record (at %u) lies outside the chunk", fileOffset);
        at = fileOffset - c.Offset();
        s->name = Text();
        s->loopmode = I32();
        s->playbackSpeed = F32();
        s->playbackSpeedType = I32();
        s->length = F32();
        s->xorigin = float(I32());
        s->yorigin = float(I32());
        s->volume = F32();
        // The length has to be set by now, because EventKeys compares key frames with it.
        EventKeys(s, s->messageEvents);
        const uint32_t tracks = Count(32, "a sequence's track list");
        std::vector<CSequenceBaseTrack*> list;
        // Inserting at the front reverses the stored order, so the last track in the record
        // becomes the first one in the list. Track does the same with sub-tracks.
        for (uint32_t i = 0; i < tracks; ++i)
            list.insert(list.begin(), Track());
        s->SetTracks(std::move(list));
        const uint32_t functions = Count(8, "a sequence's function list");
        for (uint32_t i = 0; i < functions; ++i) {
            const int32_t event = I32();
            const char* name = c.String(U32());
            // An entry without a name is dropped after both its words are read, so the cursor
            // stays on the next entry. A named entry is counted even when its function isn't
            // found, so namedFunctionCount can exceed the size of functionMap.
            if (!name || !*name) continue;
            ++s->namedFunctionCount;
            int32_t index = -1;
            if (event != -1 && Function_Find(name, &index) && index != -1)
                s->functionMap[event] = index;
        }
        EventKeys(s, s->moments);
    }

  private:
    const CWadChunk& c;
    uint64_t at = 0;

    int32_t I32() {
        const int32_t v = c.I32(at);
        at += 4;
        return v;
    }
    uint32_t U32() { return uint32_t(I32()); }
    float F32() {
        const float v = c.F32(at);
        at += 4;
        return v;
    }
    // A string the chunk doesn't give stays nullopt, which keeps it distinct from an empty text.
    std::optional<std::string> Text() {
        const char* text = c.String(U32());
        return text ? std::optional<std::string>(text) : std::nullopt;
    }
    // A count of entries of at least the given size each, all inside the chunk.
    uint32_t Count(uint64_t entrySize, const char* what) {
        // The sign is tested before the cast, since -1 would otherwise turn into a count of about
        // four thousand million. The check of the table comes before the caller allocates anything
        // for its entries.
        const int32_t n = I32();
        if (n < 0) c.Fail("%s has a negative count (%d)", what, n);
        c.NeedTable(at, uint32_t(n), entrySize, what);
        return uint32_t(n);
    }

    void EventKeys(CSequence* s, CKeyFrameStore* store) {
        const bool messages = store->keyType == SEQ_KEY_MESSAGE;
        const uint32_t n = Count(kKeyframeHeaderSize, "an event keyframe list");
        for (uint32_t k = 0; k < n; ++k) {
            float frame = F32();
            // The value is dropped, but the read is needed to move the cursor to the stretch word.
            F32(); // the stored length: event keys have none
            const bool stretch = I32() != 0;
            const bool disabled = I32() != 0;
            // A key a rounding error short of the end is moved onto it: with length 60, a frame of
            // 59.9999 becomes 60. Frames at or past the length are left alone.
            if (frame < s->length && frame > s->length - 0.0002f) frame = s->length;
            const uint32_t channels = Count(8, "an event keyframe's channels");
            KeyChannels map;
            for (uint32_t ch = 0; ch < channels; ++ch) {
                auto* key = new CTrackKey(store->keyType);
                key->channel = I32();
                const uint32_t count = Count(4, "an event key's texts");
                if (messages) {
                    for (uint32_t m = 0; m < count; ++m) {
                        const char* text = c.String(U32());
                        key->events.push_back(text ? std::optional<std::string>(text)
                                                   : std::nullopt);
                    }
                } else if (count > 0) {
                    key->text = Text();
                }
                KeyChannels_Set(map, key->channel, key);
            }
            store->AddKeyframe(frame, 0.0f, stretch, disabled, std::move(map));
        }
    }

    CAnimCurve* EmbeddedCurve() {
        auto* curve = new CAnimCurve();
        I32(); // not read
        // 16 bytes is the smallest channel: name, type, iterations and point count, with no
        // points.
        const uint32_t channels = Count(16, "an embedded curve's channels");
        for (uint32_t i = 0; i < channels; ++i) {
            auto* channel = new CAnimCurveChannel();
            curve->AddChannel(channel);
            channel->name = Text();
            channel->type = I32();
            channel->iterations = I32();
            const uint32_t points = Count(kPointSize, "an embedded curve's points");
            channel->MarkChanged();
            for (uint32_t p = 0; p < points; ++p) {
                auto* point = new CCurvePoint();
                point->posx = F32();
                point->value = F32();
                point->inHandleX = F32();
                point->inHandleY = F32();
                point->outHandleX = F32();
                point->outHandleY = F32();
                point->MarkChanged();
                channel->AddPoint(point);
            }
        }
        curve->MarkChanged();
        return curve;
    }

    CSequenceBaseTrack* Track() {
        const uint32_t typeAt = U32();
        const char* typeName = c.String(typeAt);
        int32_t type = 0;
        // The first two characters are skipped without being compared, so "LFRealTrack" is looked
        // up as "RealTrack". The length test keeps the skip inside the string, and type 0 marks a
        // name not in the table.
        if (typeName && std::strlen(typeName) > 2)
            for (const NamedType& row : kTrackTypes)
                if (std::strcmp(row.name, typeName + 2) == 0) type = row.type;
        if (type == 0)
            c.Fail("a track record has an unknown type \"%s\"", typeName ? typeName : "");
        auto* track = new CSequenceBaseTrack(type);
        const char* name = c.String(U32());
        track->SetName(name);
        track->subType = I32();
        track->traits = I32();
        track->appliesOnce = I32() != 0;
        // All three counts stand together ahead of the three lists, so they are read before any
        // list is.
        const uint32_t tags = Count(4, "a track's tags");
        const uint32_t resources = Count(4, "a track's owned resources");
        const uint32_t subTracks = Count(32, "a track's sub-tracks");
        // Only the link tag is followed by a further word, the id of the linked track. An unknown
        // tag is passed over as a single word.
        for (uint32_t i = 0; i < tags; ++i) {
            switch (I32()) {
            case 0:
                track->linked = true;
                track->linkedTrackId = I32();
                break;
            case 1:
                track->invisible = true;
                break;
            case 2:
                track->disabled = true;
                break;
            default:
                break;
            }
        }
        for (uint32_t i = 0; i < resources; ++i) {
            const char* resource = c.String(U32());
            if (resource && std::strcmp(resource, "LFAnimCurve") == 0)
                track->AddOwnedCurve(EmbeddedCurve());
        }
        std::vector<CSequenceBaseTrack*> children;
        for (uint32_t i = 0; i < subTracks; ++i)
            children.insert(children.begin(), Track());
        track->SetSubTracks(std::move(children));
        // A track without a keyframe store has no keyframe block in the record, so neither the
        // alignment nor the count is read for it.
        if (track->keyframeStore) Keys(track);
        return track;
    }

    void Keys(CSequenceBaseTrack* track) {
        // The alignment counts from the start of the file, not of the chunk. With a chunk offset
        // of 6 and at = 7, file position 13 rounds up to 16 and at becomes 10.
        at = ((c.Offset() + at + 3) & ~uint64_t(3)) - c.Offset();
        const int32_t type = track->type;
        const bool curves =
            type == SEQ_TRACK_REAL || type == SEQ_TRACK_COLOUR || type == SEQ_TRACK_AUDIO_EFFECT;
        // The interpolation word is stored just for these three track types; reading it for
        // another type would swallow the key count.
        if (curves) track->interpolation = I32();
        const uint32_t n = Count(kKeyframeHeaderSize, "a track's keyframes");
        for (uint32_t k = 0; k < n; ++k) {
            const float frame = F32();
            const float length = F32();
            const bool stretch = I32() != 0;
            const bool disabled = I32() != 0;
            const uint32_t channels = Count(8, "a keyframe's channels");
            KeyChannels map;
            for (uint32_t ch = 0; ch < channels; ++ch) {
                auto* key = new CTrackKey(type);
                key->channel = I32();
                Channel(key, curves);
                KeyChannels_Set(map, key->channel, key);
            }
            track->keyframeStore->AddKeyframe(frame, length, stretch, disabled, std::move(map));
        }
    }

    // Reads one value of a key after its channel number. The number of words depends on the track
    // type (three for audio, four for text, one by default), and each case must consume exactly
    // its own or the following keys are misread.
    void Channel(CTrackKey* key, bool curves) {
        if (curves) {
            if (key->keyType == SEQ_TRACK_COLOUR)
                key->colour = U32();
            else
                key->value = F32();
            const bool embedded = I32() != 0;
            key->curveIndex = I32();
            if (embedded) {
                // The index from the record is put back after SetEmbeddedCurve, so it stands
                // whatever that call does to the field.
                const int32_t index = key->curveIndex;
                key->SetEmbeddedCurve(EmbeddedCurve());
                key->curveIndex = index;
            }
            return;
        }
        switch (key->keyType) {
        case SEQ_TRACK_AUDIO:
            key->index = I32();
            key->emitterIndex = I32();
            key->playbackMode = I32();
            break;
        case SEQ_TRACK_BOOL:
            // The low byte alone decides: a stored 256 reads as false.
            key->flag = (U32() & 0xFF) != 0;
            break;
        case SEQ_TRACK_STRING:
            key->text = Text();
            break;
        case SEQ_TRACK_TEXT:
            key->text = Text();
            key->wrap = I32() == 1;
            key->alignment = I32();
            key->index = I32();
            break;
        default: // graphic, sequence, sprite frames, instance, particle: one index
            key->index = I32();
            break;
        }
    }
};

} // namespace

void Sequence_LoadChunk(const CWadChunk& chunk) {
    const uint32_t count = chunk.U32(4);
    chunk.NeedTable(8, count, 4, "the sequence list");
    CSequenceReader reader(chunk);
    for (uint32_t i = 0; i < count; ++i) {
        CSequence* sequence = SequenceManager_CreateSequence();
        // The offsets follow two 4-byte words. A zero offset still leaves an empty sequence
        // behind, so the index of each later sequence keeps matching its position in the list.
        if (const uint32_t record = chunk.U32(8 + 4 * uint64_t(i)))
            reader.Sequence(sequence, record);
        sequence->index = int32_t(i);
        sequence->fromDataFile = true;
    }
}

CSequence* Sequence_LoadSpriteSequence(const CWadChunk& chunk, uint32_t fileOffset) {
    auto* sequence = new CSequence();
    ObjectContainer_Add(sequence);
    CSequenceReader reader(chunk);
    reader.Sequence(sequence, fileOffset + 4);
    return sequence;
}
