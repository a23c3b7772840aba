// Fuzzes the live-wallpaper link's reader: arbitrary bytes, cut at an arbitrary point as two
// reads, are split into messages (a length past the bound stops them) and each message is
// handled as the companion's, with the game's settings declared first.
#include <cstdint>
#include <string>
#include <vector>

#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/errors/script_exception.h"
#include "runner/data/json/json_convert.h"
#include "runner/run/window/wallpaper.h"
#include "runner/run/window/wallpaper_link.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool Setup() {
    Fuzz_Start();
    Wallpaper_AddRows();
    return true;
}

void Handle(const std::string& text) {
    try {
        Wallpaper_HandleMessage(text);
    } catch (VVLFCException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    Wallpaper_Reset();
    {
        FuzzValue definition, result;
        Json_Parse(&definition.v,
                   R"([{"type": "section", "name": "s", "children": [{"name": "a", "value": 1}]},)"
                   R"( {"name": "b", "value": "x"}])");
        Fuzz_Call("wallpaper_set_config", &result, {&definition});
    }

    const size_t cut = size > 0 ? data[0] % (size + 1) : 0;
    std::vector<uint8_t> bytes(data, data + cut);
    if (Wallpaper_TakeMessages(bytes, Handle)) {
        bytes.insert(bytes.end(), data + cut, data + size);
        Wallpaper_TakeMessages(bytes, Handle);
    }
    Wallpaper_Reset();
    Fuzz_Collect();
    return 0;
}
