// draw_sprite of a 32x32 sprite from the compiled Draw events of a writer-built game: rooms of
// 1,000, 10,000 and 50,000 instances at fixed random places, each drawing the sprite at its
// position, run through the whole frame at 1280x720 (SDL's offscreen driver, Mesa's llvmpipe
// where there is no GPU), beside the peer engine drawing the same sprites in the same run:
// milliseconds per frame (every frame drawn, presented and finished on both sides), the frames
// drawn and presented, and the ratio of sprites per frame.
#include "runner/code/compiled/code_entry.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/code_link.h"
#include "runner/core/threads/timing.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/images/texture_readback.h"
#include "runner/gfx/pages/texture_load_manager.h"
#include "runner/run/builtin_variables/builtin_rows.h"
#include "runner/run/frame/frame.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/rooms/game_flow.h"
#include "tests/bench/bench_device.h"
#include "tests/bench/bench_peer.h"
#include "tests/run/e2e/e2e_game_code.h"
#include "tests/support/game_load.h"
#include "tools/datafile/data_file_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kWarmUpFrames = 10;
constexpr int32_t kFrames = 60;
// Ours and the peer alternate this many times; the best of each counts.
constexpr int32_t kRounds = 3;
constexpr int32_t kCounts[] = {1000, 10000, 50000};
constexpr const char* kDrawCodeName = "lfc_Object_obj_sprite_Draw_0";

NameRef v_x{"x", 0};
NameRef v_y{"y", 0};
NameRef f_drawSprite{"draw_sprite", 0};
int64_t g_drawn = 0;
// Per room, the centre of its first instance's sprite, on which the frame must not stay black.
int32_t g_firstX[3], g_firstY[3];

// The object's Draw event: draw_sprite(spr_bench, 0, x, y).
void DrawAtPosition(VVObjectBase* self, VVObjectBase*) {
    Game_Call(self, f_drawSprite, {0, 0, Game_Get(self, v_x), Game_Get(self, v_y)});
    ++g_drawn;
}

CodeEntry g_codeEntries[] = {{kDrawCodeName, {.event = DrawAtPosition}, nullptr}};
NameRef* g_variableRefs[] = {&v_x, &v_y, nullptr};
NameRef* g_functionRefs[] = {&f_drawSprite, nullptr};

int32_t Fill(CodeLinkRecord* record) {
    record->variableRefs = g_variableRefs;
    record->functionRefs = g_functionRefs;
    record->codeEntries = g_codeEntries;
    record->codeEntryCount = 1;
    return 0;
}

// Sprite 0 on a 32x32 page, object 0 drawing it from its Draw event, and one room per count
// with that many instances on one instance layer.
std::vector<uint8_t> BenchGame() {
    datafile::DataFileWriter w;
    w.Header().windowWidth = kWidth;
    w.Header().windowHeight = kHeight;
    std::vector<uint8_t> image;
    auto word = [&](uint32_t v) {
        for (int32_t i = 0; i < 4; ++i)
            image.push_back(uint8_t(v >> (8 * i)));
    };
    for (uint32_t v : {0x20574152u, 32u, 32u, 0u})
        word(v);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x)
            word(0xFF800000 | (y * 8) << 8 | x * 8);
    datafile::TexturePageRecord page;
    page.width = page.height = 32;
    page.image = image;
    w.AddTexturePage(page);
    datafile::PageEntryRecord entry;
    entry.width = entry.targetWidth = entry.frameWidth = 32;
    entry.height = entry.targetHeight = entry.frameHeight = 32;
    datafile::SpriteRecord sprite;
    sprite.name = "spr_bench";
    sprite.width = sprite.height = 32;
    sprite.bboxRight = sprite.bboxBottom = 31;
    sprite.collisionKind = 0;
    sprite.frames.push_back(int32_t(w.AddPageEntry(entry)));
    w.AddSprite(sprite);
    datafile::CodeEntry code;
    code.name = kDrawCodeName;
    datafile::ObjectRecord object;
    object.name = "obj_sprite";
    object.events = {{8, 0, int32_t(w.AddCode(code))}};
    w.AddObject(object);

    std::mt19937 random(1);
    int32_t id = 100001;
    for (int32_t count : kCounts) {
        const size_t r = w.Header().roomOrder.size();
        datafile::RoomRecord room;
        room.name = "rm_" + std::to_string(count);
        room.width = kWidth;
        room.height = kHeight;
        room.colour = 0;
        datafile::RoomLayer layer;
        layer.name = "Instances";
        layer.id = 1;
        for (int32_t k = 0; k < count; ++k, ++id) {
            datafile::RoomInstance i;
            i.x = int32_t(random() % 1249);
            i.y = int32_t(random() % 689);
            i.id = id;
            if (k == 0) g_firstX[r] = i.x + 16, g_firstY[r] = i.y + 16;
            room.instances.push_back(i);
            layer.instances.push_back(id);
        }
        room.layers = {layer};
        w.Header().roomOrder.push_back(w.AddRoom(room));
    }
    w.Header().lastObjectId = uint32_t(id);
    return w.Build();
}

// One frame as the frame tick runs it, without its pacing; with `room` at 0 or above, whether
// the room's first sprite reached the frame.
bool Frame(int32_t room = -1) {
    BenchDevice_DrawNext();
    GR_D3D_BeginFrame();
    Run_Frame();
    bool drawn = true;
    if (room >= 0) {
        uint32_t format = 0;
        uint8_t* pixel = GR_ReadRenderTargetPixels(g_firstX[room], g_firstY[room], 1, 1, &format);
        drawn = pixel && (pixel[0] | pixel[1] | pixel[2]) != 0;
        MemoryManager::Free(pixel);
    }
    GR_D3D_EndFrame(PendingRoom < 0);
    BenchDevice_Finish();
    Run_HandleRoomChange();
    return drawn;
}

// The timed frames' milliseconds each, 0 when the sprites did not draw; shown takes their
// "drawn/presented".
double RunnerMsPerFrame(int32_t room, int32_t count, std::string& shown) {
    if (room > 0) Run_SwitchRoom(room);
    for (int32_t i = 0; i < kWarmUpFrames; ++i)
        Frame();
    if (!Frame(room)) {
        std::fprintf(stderr, "the sprites did not reach the frame\n");
        return 0;
    }
    g_drawn = 0;
    const CBenchFrameCount frames;
    const int64_t start = Timing_Time();
    for (int32_t i = 0; i < kFrames; ++i)
        Frame();
    const double ms = double(Timing_Time() - start) / 1000.0 / kFrames;
    shown = frames.Shown(kFrames);
    if (g_drawn != int64_t(count) * kFrames) {
        std::fprintf(stderr, "%lld Draw events ran, not %lld\n", (long long)g_drawn,
                     (long long)count * kFrames);
        return 0;
    }
    return ms;
}

} // namespace

int main() {
    if (!BenchDevice_Open(kWidth, kHeight)) return 1;
    TextureLoadManager_Create();
    g_TextureLoadManager->async = 0;
    Variable_BuiltIn_Init();
    if (!TestGame_Load(BenchGame(), Fill)) {
        std::fprintf(stderr, "the game did not load\n");
        return 1;
    }
    ObjectLists_Build(0);
    Room_Start(0, false);

    std::printf("%8s %12s %16s %12s %16s %8s\n", "sprites", "runner ms", "drawn/presented",
                "peer ms", "drawn/presented", "ratio");
    for (int32_t room = 0; room < 3; ++room) {
        const int32_t count = kCounts[room];
        std::string shown, peerShown;
        const CBenchPair best = BenchPeer_Alternate(
            kRounds, [&] { return RunnerMsPerFrame(room, count, shown); },
            [&] {
                const CPeerFrames run = BenchPeer_Sprites(count, 32, kFrames);
                peerShown = BenchPeer_Shown(run.drawn, run.presented);
                return run.ms;
            });
        if (best.ours <= 0) return 1;
        std::printf("%8d %12.2f %16s %12.2f %16s %8.2f\n", count, best.ours, shown.c_str(),
                    best.peer, peerShown.c_str(), best.peer / best.ours);
        std::fflush(stdout);
    }
    return 0;
}
