// The audio sync-group debug text: the shown sync group's buffers and tracks, drawn over the frame
// while the debug flag word asks for it.
#include "runner/debug/audio_sync_text.h"

#include "runner/audio/streams/ogg_audio.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/debug/debug_text.h"

namespace {

// Draws a report on one audio sync group as outlined text and rectangles, working down from a
// running y. The group query decides its form: a lone count line, or a heading, a row of queued
// buffers and one line for each track. Nothing is drawn when audio is disabled in the settings.
constexpr uint32_t kOutline = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFF0000FF;
constexpr float kLeft = 10;
constexpr float kTop = 100;
constexpr float kBufferWidth = 100;
constexpr float kBufferStep = 105;

// The track lines' colour by the group's source state (0xAABBGGRR).
uint32_t TrackColour(int32_t sourceState, bool silent) {
    // Silence matters only in the default case; states 0, 2 and 3 give yellow, blue and magenta
    // whatever the track does.
    switch (sourceState) {
    case 0:
        return 0xFF00FFFF;
    case 2:
        return 0xFFFF0000;
    case 3:
        return 0xFFFF00FF;
    default:
        return silent ? 0xFF00FF00 : kRed;
    }
}

} // namespace

void Audio_DebugWindowData() {
    if (g_RunnerSettings.noAudio) return;
    const float line = DebugText_LineHeight();
    SyncGroupDebugInfo info;
    info.tracks.reserve(size_t(VVAL_SyncGroupGetDebugTrackCount()));
    float y = kTop;
    // A non-zero result leaves only the slot count to show.
    if (VVAL_SyncGroupGetDebugInfo(&info) != 0) {
        Debug_DrawTextOutlined(kLeft, y, kOutline, kWhite, "Audio Sync Count %d", info.slots);
        return;
    }
    Debug_DrawTextOutlined(kLeft, y, kOutline, kWhite,
                           "Audio Sync Count %d Debug %d, %d channels, %d fails", info.slots,
                           info.index, info.trackCount, info.restarts);
    y += 2 * line;
    for (int32_t b = 0; b < info.buffersQueued; ++b) {
        // Boxes are 100 wide with a gap of 5, so the third starts at 10 + 105 * 2 = 220.
        const float x = kLeft + kBufferStep * float(b);
        Debug_DrawRect(x, y, kBufferWidth, line, kWhite);
        // The marker lies in the first box alone: a fraction of 0.25 puts it at 10 + 25 = 35.
        if (b == 0) Debug_DrawRect(kLeft + kBufferWidth * info.fraction, y, 1, line, kRed);
    }
    // One step past the last box, or at the left edge when none is queued.
    Debug_DrawTextOutlined(kLeft + kBufferStep * float(info.buffersQueued), y, kOutline, kWhite,
                           "%d buffers queued", info.buffersQueued);
    y += 2 * line;
    for (const SyncTrackDebugRow& track : info.tracks) {
        Debug_DrawTextOutlined(kLeft, y, kOutline, TrackColour(info.sourceState, track.silent),
                               "Channel %d : %s : %lld bytes %d channels %d hz synclen %lld (%lld)",
                               track.index, track.name.c_str(), (long long)track.position,
                               track.channels, track.sampleRate, (long long)track.length,
                               (long long)info.played);
        y += line;
    }
}
