// The run-time sprite tests that load through the job manager: the image pump and the
// asynchronous stage run as the frame runs them, the Image Loaded events they deliver kept, and
// the console captured.
#pragma once

#include "runner/core/threads/job_manager.h"
#include "runner/core/threads/lock_guard.h"
#include "runner/data/async/async_request.h"
#include "runner/data/async/http_request.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/gfx/pages/texture_load_manager.h"
#include "tests/data/map_snapshot.h"
#include "tests/draw/sprite_runtime_fixture.h"

#include <chrono>
#include <thread>
#include <vector>

inline int32_t g_ImageAsyncLoad = -1;
// The Image Loaded events delivered so far; the downloads' progress reports are not kept.
inline std::vector<MapSnapshot> g_ImageEvents;

class SpriteAsyncTest : public SpriteRuntimeTest {
  protected:
    JobManager jobs;
    CaptureConsole console;
    tagIConsole* savedConsole = nullptr;

    void SetUp() override {
        SpriteRuntimeTest::SetUp();
        jobs.Init(2);
        g_JobManager = &jobs;
        TextureLoadManager_Create();
        g_ImageEvents.clear();
        savedConsole = RunnerConsole;
        RunnerConsole = &console;
    }
    void TearDown() override {
        Pump(0);
        while (RequestList)
            RequestList_Remove(RequestList);
        RunnerConsole = savedConsole;
        g_JobManager = nullptr;
        SpriteRuntimeTest::TearDown();
    }

    // Runs the image pump and the asynchronous stage until the events have come, and a few
    // rounds more so that a later event would be seen.
    static void Pump(size_t events) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int32_t extra = 5;
        while (std::chrono::steady_clock::now() < until && extra > 0) {
            g_TextureLoadManager->Update();
            Http_ReapThreads();
            {
                LockGuard http(HttpMutex_Get());
                DsLock ds;
                RequestList_Deliver(&g_ImageAsyncLoad, Dispatch);
            }
            if (g_ImageEvents.size() >= events) --extra;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::unique_ptr<TV> AddExt(const char* name, double frames, bool prefetch = false) {
        TV n = Str(name), f = Real(frames), x = Real(0), y = Real(0), p = Bool(prefetch);
        return Call("sprite_add_ext", {&n, &f, &x, &y, &p});
    }
    double Query(const char* name, RValue* sprite) { return Number(Call(name, {sprite})); }

  private:
    static void Dispatch(int32_t subtype) {
        if (subtype == 60) g_ImageEvents.push_back(Map_Snapshot(g_ImageAsyncLoad));
    }
};
