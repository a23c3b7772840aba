// The sequence playback game: its data file, built with the data-file writer. Kept apart from
// the tests: the writer's records and the runner's classes share names.
#pragma once

#include <cstdint>
#include <vector>

// Code rows in the compiled table's order: obj_listener's broadcast-message event and the
// script scr_moment.
inline constexpr const char* kSequenceGameCodeNames[] = {"lfc_Object_obj_listener_Other_76",
                                                         "lfc_Script_scr_moment"};

// Colours of the page's three 8 x 8 squares, RGBA words: sprites 0 spr_red, 1 spr_green and
// 2 spr_blue, origin (0, 0). The room's colour, 0xBBGGRR.
inline constexpr uint32_t kSquareColours[3] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000};
inline constexpr uint32_t kSequenceRoomColour = 0x202020;

// Where the tracks put their squares (the sequence element stands at (0, 0)).
inline constexpr int32_t kGraphicX = 8, kGraphicY = 8;
inline constexpr int32_t kActorX = 40, kActorY = 24;
// The keys of seq_show (length 60, one frame per step).
inline constexpr float kSequenceLength = 60;
inline constexpr float kHelloFrame = 15, kByeFrame = 45, kMomentFrame = 20;
inline constexpr float kTickFrame = 10, kTickLength = 20;
inline constexpr float kEffectGain = 0.25f, kBypassFrame = 20, kBusGain = 0.75f;

// A 64 x 48 window and room 0 rm_show of the same size in kSequenceRoomColour. Objects: 0
// obj_actor shows spr_blue and has no events; 1 obj_listener has a broadcast-message event
// (code row 0) and is placed as 100001 on layer "Things". Script 0 scr_moment is code row 1.
// Sound 0 snd_tick, half a second. Sequence 0 seq_show in the loop mode given: a graphic track
// showing spr_red from frame 0 and spr_green from frame 30 (30 frames each) at (kGraphicX,
// kGraphicY) through its "position" track; an instance track making obj_actor for the whole length
// at (kActorX, kActorY); an audio track playing snd_tick (looping) from kTickFrame for kTickLength
// frames, with three audio-effect sub-tracks: a gain effect (linear; gain kEffectGain from frame
// kTickFrame, bypass on from kBypassFrame), a reverb without keys, and the bus (gain kBusGain); the
// message "hello" at kHelloFrame and the messages "bye", "again" at kByeFrame; a moment calling
// scr_moment at kMomentFrame. Layer "Seq" (id 2, depth 10) plays it from an element named "show" at
// (0, 0).
//
// Options: a room sequence list leaves layer "Seq" empty, the room listing those sequence
// indices itself. Flippers add sprite 3 spr_flip (frames red and green) played by its own
// looping sequence of kFlipLength frames, one per step: frame 0 for [0, kFlipAt), frame 1 for
// [kFlipAt, kFlipLength), the message "tock" at kFlipAt; object 2 obj_flipper shows it, placed
// as 100002 on layer "Things" at (kFlipperX, kFlipperY), and layer "Seq" holds a sprite element
// of it at (kFlipElementX, kFlipperY). Extras add sequence 1 seq_extras (length 60, looping,
// one frame per step): a clip mask whose mask shows spr_red at (kClipX, kClipY) and whose
// subject shows spr_green 4 pixels right and down of it, and a particle track playing particle
// system asset 0 (one emitter streaming one pixel particle a step, living 100 steps) at
// (kParticleX, kParticleY); a room sequence list of {1} plays it.
struct SequenceGameOptions {
    std::vector<int32_t> roomSequences;
    bool flippers = false;
    bool extras = false;
};
inline constexpr int32_t kClipX = 24, kClipY = 8, kParticleX = 50, kParticleY = 30;
inline constexpr float kFlipLength = 10, kFlipAt = 5;
inline constexpr int32_t kFlipperX = 0, kFlipperY = 40, kFlipElementX = 16;
std::vector<uint8_t> SequenceGame_Build(int32_t loopmode, const SequenceGameOptions& options = {});
