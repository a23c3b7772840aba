// Fixture of the instance tests: objects, sprites with masks and instances made for one test
// and all released afterwards, with the runner's error output captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture_console.h"
#include "runner/core/instances/instance.h"
#include "runner/core/util/pointer_list.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/motion/paths/motion_path.h"
#include "runner/run/collision/collision_tree.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/loader/game_options.h"
#include "runner/run/objects/object.h"
#include "runner/run/rooms/room.h"
#include "tests/support/error_capture.h"

// Gives each test its own objects, sprites and instances in the runner's global tables and clears
// those tables afterwards. Tests call AddSprite first, pass the returned index to AddObject, and
// then use Make, because an instance takes its defaults from the object while it is constructed.
// Make records what it creates for TearDown to delete, while objects and sprites are released
// through their tables. An instance that a test frees by other means must therefore not come from
// Make.
class InstanceFixture : public testing::Test {
  protected:
    CaptureConsole console;
    tagIConsole* savedConsole = nullptr;
    std::vector<CInstance*> instances;

    void SetUp() override {
        savedConsole = RunnerConsole;
        RunnerConsole = &console;
        ErrorCapture_Reset();
        g_GameOptions.collisionCompatibility = false;
    }

    void TearDown() override {
        // Instances go first, so their destructors run while the objects and sprites they refer to
        // still exist.
        for (CInstance* i : instances)
            delete i;
        instances.clear();
        Object_Table().Clear();
        Sprite_FreeAll();
        Path_FreeAll();
        CollisionTree_Reset();
        g_CollisionTree = CollisionTreeState{};
        // Setting the count to zero empties a list without touching its entries, which may point
        // at the instances just deleted.
        Run_ActivationList().count = 0;
        Run_ObjectChangeList().count = 0;
        Run_DepthChangeList().count = 0;
        Run_SetCurrentRoom(nullptr);
        g_GameOptions.collisionCompatibility = false;
        ErrorCapture_ResetRun();
        RunnerConsole = savedConsole;
    }

    CInstance* Make(float x, float y, int32_t objectIndex = -1, bool addToObject = true) {
        // The id follows from the number of instances made so far: the first gets 100000, the
        // second 100001.
        auto* i = new CInstance(x, y, 100000 + static_cast<int32_t>(instances.size()), objectIndex,
                                addToObject);
        instances.push_back(i);
        return i;
    }

    CObject* AddObject(int32_t index, uint32_t flags = OBJECT_NEW_FLAGS, int32_t sprite = -1,
                       int32_t mask = -1, int32_t depth = 0) {
        auto* o = new CObject(index, ("obj" + std::to_string(index)).c_str());
        o->flags = flags;
        o->spriteIndex = sprite;
        o->maskIndex = mask;
        o->depth = depth;
        Object_Table().Insert(index, o);
        return o;
    }

    // A w × h sprite whose box covers every pixel; with a mask text ('#' set) it is precise.
    int32_t AddSprite(int32_t w, int32_t h, int32_t xOrigin = 0, int32_t yOrigin = 0,
                      int32_t collisionKind = SPRITE_COLLISION_RECTANGLE, int32_t frames = 1) {
        auto* s = new CSprite();
        s->width = w;
        s->height = h;
        s->xOrigin = xOrigin;
        s->yOrigin = yOrigin;
        s->frameCount = frames;
        s->bboxLeft = 0.0f;
        s->bboxTop = 0.0f;
        // The box edges are inclusive, so a sprite 8 pixels wide spans 0 to 7.
        s->bboxRight = static_cast<float>(w - 1);
        s->bboxBottom = static_cast<float>(h - 1);
        s->collisionKind = collisionKind;
        return Sprite_Add(s);
    }

    // Rows of '#' (opaque) and '.' (transparent) become every frame's pixels, from which the
    // sprite builds its precise masks over its box.
    static void AddMask(int32_t sprite, const std::vector<std::string>& rows) {
        // The index must name an added sprite, and the rows together must supply width × height
        // characters, as they are simply joined from top to bottom.
        CSprite* s = Sprite_Get(sprite);
        std::vector<uint32_t> pixels;
        for (const std::string& row : rows)
            for (char c : row)
                pixels.push_back(c == '#' ? 0xFF000000u : 0u);
        // All frames share one pixel buffer. The pointer is taken only once the buffer is filled,
        // since growth could move it.
        const std::vector<const uint32_t*> frames(static_cast<size_t>(s->frameCount),
                                                  pixels.data());
        const float box[4] = {s->bboxLeft, s->bboxTop, s->bboxRight, s->bboxBottom};
        s->BuildCollisionMask(true, BBOX_MODE_MANUAL, box, MASK_KIND_PRECISE, 0, frames);
    }
};
