// The calls data makes into the layers above go through hooks set at start-up; one left unset
// ends the process with a line that names it.
#include "runner/core/values/rvalue.h"
#include "runner/data/files/path_map.h"
#include "runner/data/json/json_special_text.h"

namespace {

struct MissingHook {
    void (*run)();
    const char* message;
};

TEST(MissingHooksDeathTest, AnUnsetHookEndsTheProcessNamingIt) {
    const MissingHook cases[] = {
        {[] {
             LoadSave_SetSandboxOffQuery(nullptr);
             char path[256];
             LoadSave_MapSavePath(path, sizeof path, "a.txt");
         },
         "no sandbox option query is set"},
        {[] {
             JsonSpecial_SetAssetCalls({});
             RValue out{};
             JsonSpecial_Decode("@ref sprite(spr_a)", &out);
         },
         "no asset calls are set"},
    };
    for (const MissingHook& c : cases)
        EXPECT_DEATH(c.run(), c.message);
}

} // namespace
