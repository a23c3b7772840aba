// Writes the seed corpus of the chunk fuzz target: each newer chunk of its writer-built file
// behind its selector, moved to where the target appends it (the words that point into the chunk
// itself, at any byte, follow it), and the plain skeleton texts.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fuzz/chunks_world.h"
#include "tests/fuzz/fuzz_support.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_chunks_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<uint8_t>& file = ChunksWorld_File();
    bool ok = true;
    for (size_t selector = 0; selector < kChunksWorldTagCount; ++selector) {
        size_t at = 0, size = 0;
        if (!ChunksWorld_Find(file, selector, &at, &size)) {
            std::fprintf(stderr, "the file has no %s chunk\n", kChunksWorldTags[selector]);
            return 1;
        }
        const uint32_t from = uint32_t(at), to = uint32_t(file.size() + 8);
        std::vector<uint8_t> seed(file.begin() + long(at), file.begin() + long(at + size));
        for (size_t i = 0; i + 4 <= seed.size(); ++i) {
            uint32_t word = 0;
            std::memcpy(&word, seed.data() + i, 4);
            if (word < from || word >= from + size) continue;
            word = word - from + to;
            std::memcpy(seed.data() + i, &word, 4);
            i += 3;
        }
        seed.insert(seed.begin(), uint8_t(selector));
        ok = Fuzz_SaveSeed(folder, std::string(kChunksWorldTags[selector]) + ".bin", seed.data(),
                           seed.size()) &&
             ok;
    }
    std::vector<uint8_t> texts(1, uint8_t(kChunksWorldTagCount));
    texts.insert(texts.end(), kChunksWorldJson, kChunksWorldJson + std::strlen(kChunksWorldJson));
    texts.push_back(0);
    texts.insert(texts.end(), kChunksWorldAtlas,
                 kChunksWorldAtlas + std::strlen(kChunksWorldAtlas));
    return Fuzz_SaveSeed(folder, "skeleton_texts.bin", texts.data(), texts.size()) && ok ? 0 : 1;
}
