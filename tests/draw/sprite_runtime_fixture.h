// The fixture of the run-time sprite tests on real OpenGL: the file areas with the PIL-made
// images in the save area, a surface to draw frames into, and readers of struct members.
#pragma once

#include "runner/core/gc_thread.h"
#include "runner/core/object_base.h"
#include "runner/draw/sprite.h"
#include "runner/draw/sprite_cull.h"
#include "runner/lib/init_functions.h"
#include "runner/lib/variable_target.h"
#include "tests/data/file_area_fixture.h"
#include "tests/gfx/gl_builtin_fixture.h"
#include "tests/support/python_run.h"

#include <filesystem>
#include <memory>
#include <string>

struct FileAreas : FileAreaTest {
    void Up() { SetUp(); }
    void Down() { TearDown(); }
    void TestBody() override {}
    using FileAreaTest::GameFolder;
    using FileAreaTest::ReadFile;
    using FileAreaTest::Root;
    using FileAreaTest::SaveFolder;
    using FileAreaTest::WriteFile;
};

inline constexpr uint32_t kNone = 0x00000000;
inline constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000;
inline constexpr uint32_t kWhite = 0xFFFFFFFF, kYellow = 0xFF00FFFF, kMagenta = 0xFFFF00FF;
inline constexpr uint32_t kCyan = 0xFFFFFF00, kOrange = 0xFF0080FF;

class SpriteRuntimeTest : public GlBuiltinTest {
  protected:
    FileAreas areas;
    std::unique_ptr<TV> surface;

    void SetUp() override {
        GlBuiltinTest::SetUp();
        InitResourceFunctions();
        areas.Up();
        g_SpriteCullingOff = 1;
        MakeImages();
        TV w = Real(64), h = Real(48);
        surface = Call("surface_create", {&w, &h});
    }
    void TearDown() override {
        surface.reset();
        Sprite_FreeAll();
        GC_Shutdown(); // the global object and the prototypes, as at shut-down
        areas.Down();
        GlBuiltinTest::TearDown();
    }

    void MakeImages() {
        std::filesystem::create_directories(FileAreas::SaveFolder());
        std::string output, error;
        ASSERT_TRUE(Python_Run(TEST_SOURCE_DIR "/sprite_images.py", {FileAreas::SaveFolder()},
                               &output, &error))
            << error;
    }

    // Loads the game, then puts the file areas and their images back in place.
    void LoadGame(datafile::DataFileWriter& w) {
        Load(w);
        areas.Down();
        areas.Up();
        MakeImages();
    }

    std::unique_ptr<TV> Add(const char* name, double frames, double removeBack = 0,
                            double xorigin = 0, double yorigin = 0) {
        TV n = Str(name), f = Real(frames), r = Real(removeBack), s = Real(0), x = Real(xorigin),
           y = Real(yorigin);
        return Call("sprite_add", {&n, &f, &r, &s, &x, &y});
    }

    // Clears the surface to transparent black and draws the frame at (x, y) into it.
    void DrawFrame(RValue* sprite, double frame, double x, double y) {
        TV black = Real(0), zero = Real(0), f = Real(frame), px = Real(x), py = Real(y);
        Call("surface_set_target", {&surface->v});
        Call("draw_clear_alpha", {&black, &zero});
        Call("draw_sprite", {sprite, &f, &px, &py});
        Call("surface_reset_target");
    }

    uint32_t At(int32_t x, int32_t y) {
        TV px = Real(x), py = Real(y);
        return uint32_t(Number(Call("surface_getpixel_ext", {&surface->v, &px, &py})));
    }
};

// A member of a struct value; null when missing.
inline const RValue* Member(const RValue* s, const char* name) {
    if (s->Kind() != VALUE_OBJECT || !s->pObj) return nullptr;
    // Looked up as `variable_struct_get` does: names such as `x` have their built-in's id.
    const int32_t id = VariableName_Find(name);
    return id < 0 ? nullptr : s->pObj->FindOwnVar(id);
}

inline double Num(const RValue* s, const char* name) {
    const RValue* m = Member(s, name);
    EXPECT_TRUE(m && (m->Kind() == VALUE_REAL || m->Kind() == VALUE_BOOL)) << name;
    return m ? m->val : -999;
}
