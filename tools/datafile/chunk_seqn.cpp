// The sequence chunk: u32 1, u32 n, n entry offsets (0 for an empty slot). An entry: name, i32
// loop mode, f32 speed, i32 speed type, f32 length, i32 x and y origin, f32 volume, the message
// keyframes, the tracks, the function entries (i32 event, name) and the moment keyframes, each
// list a count and its records. A keyframe: f32 frame, f32 length, u32 stretch, u32 disabled,
// i32 channel count, the channels. A track: "LF" + type name, name, i32 parameter kind, i32
// traits, u32 applies once, i32 tag, owned-curve and sub-track counts, the tags, the owned
// curves ("LFAnimCurve" and an embedded curve each), the sub-tracks, then from the next 4-byte
// boundary (interpolation for curve tracks) the keyframes. An embedded curve: u32 0, i32
// channel count, channels as in ACRV.
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

namespace {

bool IsCurveTrack(const std::string& type) {
    return type == "RealTrack" || type == "ColourTrack" || type == "AudioEffectTrack";
}

void WriteEmbeddedCurve(ChunkBuffer& c, const AnimCurveRecord& curve) {
    c.U32(0);
    c.I32(int32_t(curve.channels.size()));
    for (const CurveChannelRecord& channel : curve.channels) {
        c.String(channel.name);
        c.I32(channel.type);
        c.I32(channel.iterations);
        c.I32(int32_t(channel.points.size()));
        for (const CurvePointRecord& p : channel.points)
            for (float v : {p.x, p.value, p.inHandleX, p.inHandleY, p.outHandleX, p.outHandleY})
                c.F32(v);
    }
}

void WriteChannel(ChunkBuffer& c, const std::string& type, const SequenceChannelRecord& ch) {
    c.I32(ch.channel);
    if (IsCurveTrack(type)) {
        if (type == "ColourTrack")
            c.U32(ch.colour);
        else
            c.F32(ch.value);
        c.U32(ch.embeddedCurve ? 1 : 0);
        c.I32(ch.curveIndex);
        if (ch.embeddedCurve) WriteEmbeddedCurve(c, *ch.embeddedCurve);
    } else if (type == "AudioTrack") {
        c.I32(ch.index);
        c.I32(ch.emitterIndex);
        c.I32(ch.playbackMode);
    } else if (type == "BoolTrack") {
        c.U32(ch.flag ? 1 : 0);
    } else if (type == "StringTrack") {
        c.String(ch.text);
    } else if (type == "TextTrack") {
        c.String(ch.text);
        c.I32(ch.wrap);
        c.I32(ch.alignment);
        c.I32(ch.index);
    } else {
        c.I32(ch.index);
    }
}

void WriteKeyHeader(ChunkBuffer& c, const SequenceKeyframeRecord& k) {
    c.F32(k.frame);
    c.F32(k.length);
    c.U32(k.stretch ? 1 : 0);
    c.U32(k.disabled ? 1 : 0);
    c.I32(int32_t(k.channels.size()));
}

void WriteTrack(ChunkBuffer& c, const SequenceTrackRecord& t) {
    c.String("LF" + t.type);
    c.String(t.name);
    c.I32(t.subType);
    c.I32(t.traits);
    c.U32(t.appliesOnce ? 1 : 0);
    c.I32(int32_t(t.tags.size()));
    c.I32(int32_t(t.ownedCurves.size()));
    c.I32(int32_t(t.subTracks.size()));
    for (const SequenceTagRecord& tag : t.tags) {
        c.I32(tag.kind);
        if (tag.kind == 0) c.I32(tag.linkedTrackId);
    }
    for (const AnimCurveRecord& curve : t.ownedCurves) {
        c.String("LFAnimCurve");
        WriteEmbeddedCurve(c, curve);
    }
    for (const SequenceTrackRecord& sub : t.subTracks)
        WriteTrack(c, sub);
    const bool keyless = t.type == "ClipMaskTrack" || t.type == "ClipMask_Mask" ||
                         t.type == "ClipMask_Subject" || t.type == "GroupTrack";
    if (keyless) return;
    c.Align4();
    if (IsCurveTrack(t.type)) c.I32(t.interpolation);
    c.I32(int32_t(t.keys.size()));
    for (const SequenceKeyframeRecord& k : t.keys) {
        WriteKeyHeader(c, k);
        for (const SequenceChannelRecord& ch : k.channels)
            WriteChannel(c, t.type, ch);
    }
}

void WriteEventKeys(ChunkBuffer& c, const std::vector<SequenceKeyframeRecord>& keys,
                    bool messages) {
    c.I32(int32_t(keys.size()));
    for (const SequenceKeyframeRecord& k : keys) {
        WriteKeyHeader(c, k);
        for (const SequenceChannelRecord& ch : k.channels) {
            c.I32(ch.channel);
            if (messages) {
                c.I32(int32_t(ch.messages.size()));
                for (const std::string& m : ch.messages)
                    c.String(m);
            } else {
                c.I32(ch.text.empty() ? 0 : 1);
                if (!ch.text.empty()) c.String(ch.text);
            }
        }
    }
}

} // namespace

void WriteSequenceRecord(ChunkBuffer& c, const SequenceRecord& s) {
    c.String(s.name);
    c.I32(s.loopmode);
    c.F32(s.playbackSpeed);
    c.I32(s.playbackSpeedType);
    c.F32(s.length);
    c.I32(s.xorigin);
    c.I32(s.yorigin);
    c.F32(s.volume);
    WriteEventKeys(c, s.messages, true);
    c.I32(int32_t(s.tracks.size()));
    for (const SequenceTrackRecord& t : s.tracks)
        WriteTrack(c, t);
    c.I32(int32_t(s.functions.size()));
    for (const auto& [event, name] : s.functions) {
        c.I32(event);
        c.String(name);
    }
    WriteEventKeys(c, s.moments, false);
}

void Chunk_WriteSEQN(BuildContext& ctx) {
    const auto& sequences = ctx.file.Sequences();
    if (sequences.empty()) return;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("SEQN"));
    c.U32(1);
    c.U32(uint32_t(sequences.size()));
    const uint32_t table = c.Size();
    c.Zeros(4 * uint32_t(sequences.size()));
    for (size_t i = 0; i < sequences.size(); ++i) {
        if (!sequences[i]) continue;
        c.SetOffset(table + 4 * uint32_t(i), c.Here());
        WriteSequenceRecord(c, *sequences[i]);
    }
}

} // namespace datafile
