// The video player through its built-ins: a clip made with ffmpeg played to the end on the
// test's clock with every frame compared with its source, looping, pausing, seeking, the
// refused and failed opens, and the video events.
#include "platform/video/video_decoder.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/run/window/game_change.h"
#include "runner/video/video_player.h"
#include "runner/video/video_session.h"
#include "tests/support/program_run.h"
#include "tests/video/video_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Drives the player through its built-ins and checks the picture, position, status, console text
// and events after each step. Tests move the manual clock to say which frame is due, then poll
// with WaitFor, because the player reaches a new status or frame a little later in real time.
// Closing takes two stages: the state first becomes close requested, and Video_Update then carries
// it to finished. In the checks, status 2 is playing, 3 is paused and 0 is not playing. Reals
// gives an empty list for a result that is not an array, so a wrong kind fails the comparison.
std::vector<double> Reals(const std::unique_ptr<TV>& result) {
    std::vector<double> values;
    RValueArray* array = result->v.Kind() == VALUE_ARRAY ? result->v.pRefArray : nullptr;
    for (int32_t i = 0; array && i < array->Length(); ++i) {
        const RValue* cell = array->Item(i);
        values.push_back(cell->Kind() == VALUE_REF ? double(cell->v32) : cell->val);
    }
    return values;
}

TEST_F(VideoTest, PlaysToTheEndWithEachFrameAtItsTime) {
    TV name("clip.mp4");
    Call("video_open", {&name});
    ASSERT_TRUE(WaitFor([] { return Video_GetStatus() == 2; }));
    // Milliseconds: six frames at 10 a second.
    EXPECT_EQ(Number(Call("video_get_duration", {})), 600);
    EXPECT_EQ(Video_GetWidth(), kWidth);
    EXPECT_EQ(Video_GetHeight(), kHeight);
    for (int32_t frame = 0; frame < int32_t(kFrames.size()); ++frame) {
        ASSERT_TRUE(WaitFor([frame] { return FrameIs(frame); })) << "frame " << frame;
        // The next frame waits for its time.
        if (frame + 1 < int32_t(kFrames.size())) {
            // The clock has not moved since the frame arrived, so a player that runs ahead of it
            // is caught here.
            EXPECT_FALSE(FrameIs(frame + 1));
        }
        EXPECT_EQ(Number(Call("video_get_position", {})), frame * 100);
        // One frame's time in microseconds. After the sixth step the clock stands at 600 ms, the
        // end of the clip, and the player asks for its own close.
        clock.Advance(100000);
    }
    ASSERT_TRUE(WaitFor([] { return Video_State() == VIDEO_STATE_CLOSE_REQUESTED; }));
    // Between the request and the finish the status is already 0 while the error state is still 0;
    // the latter turns to -1 only once the player has finished.
    EXPECT_EQ(Number(Call("video_get_status", {})), 0);
    EXPECT_EQ(Video_GetErrorState(), 0);
    ASSERT_TRUE(FinishByFrames());
    EXPECT_EQ(TakeVideoEvents(), (std::vector<std::string>{"video_start", "video_end"}));
    EXPECT_EQ(Video_GetErrorState(), -1);
    EXPECT_EQ(Reals(Call("video_draw", {})), (std::vector<double>{-1, -1, -1}));

    // The finished player takes the next video.
    Call("video_open", {&name});
    EXPECT_TRUE(WaitFor([] { return Video_GetStatus() == 2; }));
    // An empty console shows that the second open was not refused as it is while a video is still
    // open.
    EXPECT_EQ(TakeConsole(), "");
}

TEST_F(VideoTest, ALoopingVideoRestartsUntilClosed) {
    clock.Set(0);
    TV name("clip.mp4"), on = Real(1);
    Call("video_open", {&name});
    Call("video_enable_loop", {&on});
    EXPECT_EQ(Number(Call("video_is_looping", {})), 1);
    int32_t starts = 0;
    ASSERT_TRUE(WaitFor([&] {
        // A fifth of a frame a poll, so one pass of the clip takes about 30 polls. Each restart
        // posts another video_start, and three of them prove at least two restarts.
        clock.Advance(20000);
        for (const std::string& type : TakeVideoEvents())
            starts += type == "video_start";
        EXPECT_NE(Video_State(), VIDEO_STATE_CLOSE_REQUESTED);
        return starts >= 3;
    }));
    Call("video_close", {});
    EXPECT_EQ(Video_State(), VIDEO_STATE_CLOSE_REQUESTED);
    ASSERT_TRUE(FinishByFrames());
    // Takes what the closing queued, so that the check below sees only events posted afterwards.
    for (const std::string& type : TakeVideoEvents())
        starts += type == "video_start";
    EXPECT_EQ(TakeVideoEvents(), std::vector<std::string>{});
}

TEST_F(VideoTest, PauseResumeSeekAndASecondOpen) {
    TV name("clip.mp4");
    Call("video_open", {&name});
    ASSERT_TRUE(WaitFor([] { return Video_GetStatus() == 2 && FrameIs(0); }));
    // An open while a video plays is refused with a message, and the playing one is left as it
    // was.
    Call("video_open", {&name});
    EXPECT_EQ(TakeConsole(), "Please close video player before attempting to play a new one\n");
    EXPECT_EQ(Video_GetStatus(), 2);

    clock.Advance(100000);
    ASSERT_TRUE(WaitFor([] { return FrameIs(1); }));
    Call("video_pause", {});
    ASSERT_TRUE(WaitFor([] { return Video_GetStatus() == 3; }));
    // Time that passes during the pause must not count: the position stays at 100 here and after
    // the resume.
    clock.Advance(300000);
    EXPECT_EQ(Number(Call("video_get_position", {})), 100);
    // Paused: the answer names the surface it has (none yet) and copies nothing.
    EXPECT_EQ(Reals(Call("video_draw", {})), (std::vector<double>{0, -1, -1}));
    Call("video_resume", {});
    ASSERT_TRUE(WaitFor([] { return Video_GetStatus() == 2; }));
    EXPECT_EQ(Number(Call("video_get_position", {})), 100);

    TV at = Real(400);
    Call("video_seek_to", {&at});
    // 400 ms is the start of frame 4, counted from 0.
    ASSERT_TRUE(WaitFor([] { return FrameIs(4); }));
    EXPECT_EQ(Number(Call("video_get_position", {})), 400);
    // No events were taken before this point, so the list covers everything since the first open;
    // the pause adds no type of its own.
    EXPECT_EQ(TakeVideoEvents(),
              (std::vector<std::string>{"video_start", "video_start", "video_start"}));

    Call("video_close", {});
    ASSERT_TRUE(FinishByFrames());
    EXPECT_EQ(TakeVideoEvents(), std::vector<std::string>{"video_end"});
}

TEST_F(VideoTest, VolumeAndFormatWithoutAnAudioLayer) {
    TV name("clip.mp4"), half = Real(0.5);
    EXPECT_EQ(Number(Call("video_get_volume", {})), 1);
    Call("video_open", {&name});
    Call("video_set_volume", {&half});
    Video_Update();
    // No audio layer runs, so no stream volume can be read or set.
    EXPECT_EQ(Number(Call("video_get_volume", {})), 1);
    EXPECT_EQ(Number(Call("video_get_format", {})), 0);
}

TEST_F(VideoTest, NamesOutsideTheFileAreasAndBadFilesFreeThePlayer) {
    WriteFile(GameFolder() + "text.mp4", "not a video at all");
    // The copy outside is a playable clip, so its refusal can only come from where it lies.
    std::filesystem::copy_file(GameFolder() + "clip.mp4", Outside() + "clip.mp4");
    // Lists that would make the decoder read a file outside the areas.
    WriteFile(GameFolder() + "list.ffconcat",
              "ffconcat version 1.0\nfile '" + Outside() + "clip.mp4'\n");
    WriteFile(GameFolder() + "list.m3u8",
              "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + Outside() +
                  "clip.mp4\n#EXT-X-ENDLIST\n");
    // In order: no such file, a file that is no video, a path that climbs out, an absolute path,
    // and the two lists.
    for (std::string bad :
         {std::string("missing.mp4"), std::string("text.mp4"), std::string("../outside/clip.mp4"),
          Outside() + "clip.mp4", std::string("list.ffconcat"), std::string("list.m3u8")}) {
        TV name(bad.c_str());
        Call("video_open", {&name});
        const std::string console = TakeConsole();
        // Only the end is compared, as the messages before it differ with the cause. The state is
        // -1 straight after the call, with no wait or update.
        EXPECT_TRUE(console.ends_with("Video player being freed\n")) << bad << ": " << console;
        EXPECT_EQ(Video_State(), -1) << bad;
        EXPECT_EQ(Number(Call("video_get_status", {})), 0);
        EXPECT_EQ(Reals(Call("video_draw", {})), (std::vector<double>{-1, -1, -1}));
    }
    // A video the game wrote to its save area plays.
    std::filesystem::create_directories(SaveFolder());
    // A move and not a copy: the game folder no longer has the clip, so the open has to find it in
    // the save area.
    std::filesystem::rename(GameFolder() + "clip.mp4", SaveFolder() + "saved.mp4");
    TV saved("saved.mp4");
    Call("video_open", {&saved});
    EXPECT_TRUE(WaitFor([] { return Video_GetStatus() == 2 && FrameIs(0); }));
}

TEST_F(VideoTest, CloseWhileNotPlayingChangesNothing) {
    Call("video_close", {});
    EXPECT_EQ(Video_State(), -1);
    TV name("clip.mp4");
    Call("video_open", {&name});
    ASSERT_TRUE(WaitFor([] { return Video_GetStatus() == 2; }));
    Call("video_pause", {});
    ASSERT_TRUE(WaitFor([] { return Video_GetStatus() == 3; }));
    Call("video_close", {});
    // A paused video accepts the close as a playing one does. After one update it has moved on,
    // and a second close must not bring the request back.
    EXPECT_EQ(Video_State(), VIDEO_STATE_CLOSE_REQUESTED);
    Video_Update();
    EXPECT_NE(Video_State(), VIDEO_STATE_CLOSE_REQUESTED);
    Call("video_close", {});
    EXPECT_NE(Video_State(), VIDEO_STATE_CLOSE_REQUESTED);
}

TEST_F(VideoTest, AClipCutShortStillEndsAndCanBeReplaced) {
    std::string output, error;
    // The faststart flag puts the file's index in front of the media data. Without it the cut
    // below would remove the index and the file could not be opened at all.
    ASSERT_TRUE(Program_Run("ffmpeg",
                            {"-y", "-loglevel", "error", "-i", GameFolder() + "clip.mp4", "-c",
                             "copy", "-movflags", "+faststart", GameFolder() + "fast.mp4"},
                            &output, &error))
        << error;
    std::filesystem::resize_file(GameFolder() + "fast.mp4",
                                 std::filesystem::file_size(GameFolder() + "fast.mp4") * 2 / 3);
    TV name("fast.mp4");
    Call("video_open", {&name});
    // The clock has to move for the remaining frames to fall due, and the update has to run for
    // the close to complete, so each poll does both.
    ASSERT_TRUE(WaitFor([this] {
        clock.Advance(20000);
        Video_Update();
        return Video_State() == VIDEO_STATE_FINISHED;
    }));
    EXPECT_EQ(TakeVideoEvents(), (std::vector<std::string>{"video_start", "video_end"}));
    TV whole("clip.mp4");
    Call("video_open", {&whole});
    EXPECT_TRUE(WaitFor([] { return Video_GetStatus() == 2 && FrameIs(0); }));
}

bool RefuseSeek(VideoDecoder*, uint64_t) {
    return false;
}

TEST_F(VideoTest, AFailedSeekIsReportedAndTheVideoPlaysOn) {
    // The hook is global and makes each seek fail; it is taken out again before the checks so that
    // later tests seek normally.
    VideoSession_SetSeekHook(RefuseSeek);
    TV name("clip.mp4"), at = Real(400);
    Call("video_open", {&name});
    ASSERT_TRUE(WaitFor([] { return Video_GetStatus() == 2 && FrameIs(0); }));
    // Drops what the open printed, so that the seek's message can be compared whole.
    TakeConsole();
    Call("video_seek_to", {&at});
    VideoSession_SetSeekHook(nullptr);
    EXPECT_EQ(TakeConsole(), "Error seeking video 0x80004005\n");
    Video_Update();
    EXPECT_EQ(Number(Call("video_get_status", {})), 2);
    // It plays on from where it stood.
    clock.Advance(100000);
    ASSERT_TRUE(WaitFor([] { return FrameIs(1); }));
    EXPECT_EQ(Number(Call("video_get_position", {})), 100);
    EXPECT_EQ(TakeVideoEvents(), std::vector<std::string>{"video_start"});
}

TEST_F(VideoTest, AFileThatCannotSeekIsReadOnFromWhereItStood) {
    // A raw stream has no index to seek by.
    const std::string path = GameFolder() + "clip.h264";
    std::string output, error;
    // Keeps the encoded pictures but drops the sound and the container; the bitstream filter
    // rewrites them with the start codes a raw H.264 stream needs.
    ASSERT_TRUE(Program_Run("ffmpeg",
                            {"-y", "-loglevel", "error", "-i", GameFolder() + "clip.mp4", "-an",
                             "-c:v", "copy", "-bsf:v", "h264_mp4toannexb", "-f", "h264", path},
                            &output, &error))
        << error;
    VideoStreamInfo info;
    VideoDecoder* decoder = VideoDecoder_Open(path.c_str(), &info);
    ASSERT_NE(decoder, nullptr);
    VideoSample sample;
    int32_t pictures = 0;
    for (; pictures < 2; ++pictures)
        ASSERT_EQ(VideoDecoder_Read(decoder, &sample), VIDEO_READ_PICTURE);
    EXPECT_FALSE(VideoDecoder_Seek(decoder, 4000000));
    // Two pictures were read before the refused seek, so four must follow: fewer would mean it
    // skipped some, more that it went back.
    while (VideoDecoder_Read(decoder, &sample) == VIDEO_READ_PICTURE)
        ++pictures;
    EXPECT_EQ(pictures, int32_t(kFrames.size()));
    VideoDecoder_Close(decoder);
}

// Starts no process: it answers with a made-up process number.
int32_t SpawnNothing(const std::string&, const std::vector<std::string>&, const std::string&, int) {
    return 4242;
}
bool HasEnded(int32_t) {
    return true;
}
void KeepRunning(int32_t) {}

TEST_F(VideoTest, AGameChangeShutsThePlayingVideoDown) {
    TV name("clip.mp4");
    Call("video_open", {&name});
    ASSERT_TRUE(WaitFor([] { return Video_GetStatus() == 2; }));
    // Only the shut-down is the real one.
    const ShellHooks hooks = {SpawnNothing, HasEnded, nullptr, KeepRunning};
    Shell_SetHooks(&hooks);
    GameChange_AddRows();
    TV folder(""), parameters("");
    Call("game_change", {&folder, &parameters});
    // The hooks point at a local struct, so they are taken out before the test returns.
    Shell_SetHooks(nullptr);
    // Checked right after the call, without an update: the shut-down happens inside game_change.
    EXPECT_EQ(Video_State(), -1);
    EXPECT_TRUE(TakeConsole().ends_with("Video player being freed\n"));
}

} // namespace
