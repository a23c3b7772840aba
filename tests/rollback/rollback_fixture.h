// The rollback tests' fixture: the rollback game loaded and its first room entered, the rollback
// and method built-ins registered, the game's compiled events logging what they run, and the
// rollback record and runner flags put back afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runner/core/values/rvalue.h"
#include "tests/core/capture_console.h"

class CInstance;
class VVObjectBase;

// "<object> <event type>.<subtype> i<id>" for every event the game's code ran; Other 77 adds
// " first=<0|1> players=<n>".
extern std::vector<std::string> g_RollbackLog;
// Run by every event after it logged, with the running instance.
extern std::function<void(CInstance*)> g_RollbackOnEvent;
// When set, obj_ball's Step adds a number of the C library's generator to its x.
extern bool g_BallReadsUnmanagedRandom;

// A member of a struct value as a number (NaN when missing).
double RollbackTest_Member(const RValue& value, const char* name);

// A script value the test hands to a built-in.
struct Arg {
    enum Kind { NUMBER, BOOL, TEXT, STRUCT, NONE } kind;
    double number = 0;
    std::string text;
    VVObjectBase* object = nullptr;
};
Arg Num(double number);
Arg Bool(bool value);
Arg Text(const char* text);
Arg Struct(VVObjectBase* object);

class RollbackTest : public ::testing::Test {
  protected:
    CaptureConsole console;

    void SetUp() override;
    void TearDown() override;
    // Calls a built-in through the registry with self; the result stays in `result` until the
    // next call. The error text raised, "" when none.
    std::string Call(const char* name, std::initializer_list<Arg> args,
                     VVObjectBase* self = nullptr);
    // A new struct with number members, in order.
    VVObjectBase* NumberStruct(std::initializer_list<std::pair<const char*, double>> members);
    // The live instances of the object in the current room, in room order.
    std::vector<CInstance*> InstancesOf(int32_t object);
    // The console text so far, then emptied.
    std::string TakeConsole();
    // A member of the result struct as a number (NaN when missing).
    double Member(const char* name) const;

    RValue result{};

  public:
    // A member of a struct or instance as a number (NaN when missing).
    static double MemberOf(VVObjectBase* object, const char* name);
};
