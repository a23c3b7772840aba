// The skeletal-sprite test game: a skeleton of two bones and two region slots on a page whose
// regions are red and green (the rest blue), in a data file with an object whose Animation
// Update and Animation Event are logged.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "tests/gfx/gl_builtin_fixture.h"

class CInstance;

// Root at the origin, "neck" 12 up; slots "body" (a 24 x 8 red region on the root) and "head"
// (an 8 x 8 green region on the neck). Animations: "nod" (1 s, the neck moves 30 right; event
// "hit" at 0.5 s) and "idle" (2 s, nothing moves). The skin "alt" shows the red region on the head.
extern const char* const kSkeletonGameJson;
extern const char* const kSkeletonGameAtlas;

// What the object's events saw: "update", or "event name track integer float string".
extern std::vector<std::string> g_SkeletonGameLog;

class SkeletonGameTest : public GlBuiltinTest {
  protected:
    std::unique_ptr<TV> surface;
    std::vector<CInstance*> instances;

    void SetUp() override;
    void TearDown() override;
    // Loads sprite 0 "spr_skel" (with the JSON given), sprite 1 "spr_blue" (8 x 8, blue) and
    // object 0 "obj_skel".
    void LoadGame(const std::string& json = kSkeletonGameJson);
    // An instance of obj_skel showing sprite 0, in the current room.
    CInstance* MakeInstance(float x, float y);
    using Arg = std::variant<double, std::string>;
    // Runs the built-in with the instance (or none) as self; a script error it raises is kept
    // in `error`.
    std::unique_ptr<TV> Run(CInstance* self, const char* name, const std::vector<Arg>& args = {});
    std::string error;
    // Clears the surface, runs the drawing with the surface as target, and reads it back.
    void DrawToSurface(const std::function<void()>& draw);
    uint32_t At(int32_t x, int32_t y);
};

inline constexpr uint32_t kClear = 0x00000000, kRed = 0xFF0000FF, kGreen = 0xFF00FF00;
inline constexpr uint32_t kBlack = 0xFF000000, kBlue = 0xFFFF0000;
