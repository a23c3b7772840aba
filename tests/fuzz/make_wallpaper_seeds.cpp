// Writes the seed corpus of the live-wallpaper link's fuzz target: the companion's messages, each
// framed by its little-endian length, alone and several to an input: the connection with the
// settings, updates, a reset, subscription data and a type the runner does not know; text that
// is no JSON, JSON that is no object, an update that is no object, an empty message, a message
// cut short and a length past the bound.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

void AppendLength(Bytes& out, uint32_t length) {
    for (int32_t shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(length >> shift));
}

Bytes Framed(const std::vector<std::string>& messages) {
    Bytes out;
    for (const std::string& text : messages) {
        AppendLength(out, uint32_t(text.size()));
        out.insert(out.end(), text.begin(), text.end());
    }
    return out;
}

const char kConnected[] = R"({"type": "connected", "value": {"s": {"a": 2}, "b": "y"}})";
const char kUpdate[] = R"({"type": "config_update", "value": {"s": {"a": 3}, "b": "z"}})";
const char kReset[] = R"({"type": "config_reset"})";
const char kSubscription[] =
    R"({"type": "subscription_data", "value": {"desktop_mouse": {"x": 10, "y": 20}}})";

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_wallpaper_seeds FOLDER\n");
        return 2;
    }
    Bytes cutShort;
    AppendLength(cutShort, 100);
    cutShort.insert(cutShort.end(), kReset, kReset + 10);
    Bytes overBound;
    AppendLength(overBound, 0xFFFFFFFFu);
    overBound.insert(overBound.end(), kReset, kReset + sizeof kReset - 1);
    const struct {
        const char* name;
        Bytes input;
    } seeds[] = {
        {"connected", Framed({kConnected})},
        {"update", Framed({kUpdate})},
        {"reset", Framed({kReset})},
        {"subscription_data", Framed({kSubscription})},
        {"a_session", Framed({kConnected, kUpdate, kSubscription, kReset,
                              R"({"type": "no_such_type", "value": 1})"})},
        {"not_json", Framed({R"({"type": "config_update", "value": )", kReset})},
        {"not_an_object", Framed({"[1, 2, 3]", R"("text")"})},
        {"update_not_an_object", Framed({R"({"type": "config_update", "value": [1]})"})},
        {"empty_message", Framed({"", kReset})},
        {"cut_short", cutShort},
        {"over_the_bound", overBound},
    };
    bool ok = true;
    for (const auto& seed : seeds) {
        const std::string path = std::string(argv[1]) + "/" + seed.name;
        if (!Fuzz_WriteFile(path, seed.input.data(), seed.input.size())) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
