// MD5 and SHA-1 routines: the published test vectors, input in pieces, and SHA-1's corrupted
// context.
#include "runner/data/digest/md5.h"
#include "runner/data/digest/sha1.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Hashes known texts with both algorithms and compares the hex digests. Each helper uses one
// context for one text: set it up, feed successive slices, finish, then convert to hex. An empty
// text skips the loop, so finishing a context that got no input is covered too.
std::string Md5(const std::string& text, size_t piece) {
    MD5Context context;
    MD5_Init(&context);
    for (size_t i = 0; i < text.size(); i += piece)
        MD5_Update(&context, text.data() + i, std::min(piece, text.size() - i));
    MD5_Final(&context);
    char hex[33];
    MD5_ToHex(&context, hex);
    return hex;
}

std::string Sha1(const std::string& text, size_t piece) {
    SHA1Context context;
    SHA1_Reset(&context);
    for (size_t i = 0; i < text.size(); i += piece)
        SHA1_Input(&context, text.data() + i, std::min(piece, text.size() - i));
    EXPECT_TRUE(SHA1_Result(&context));
    char hex[41];
    SHA1_ToHex(&context, hex);
    return hex;
}

TEST(Digest, PublishedVectorsInAnyPieces) {
    const struct {
        std::string text;
        const char* md5;
        const char* sha1;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "8215ef0796a20bcaaae116d3876c664a", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21",
         "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& c : cases) {
        // Sizes 1 and 63 leave a 64-byte block partly filled between calls, 64 fills it exactly,
        // and 1000 spans 15 blocks with 40 bytes over.
        for (size_t piece : {size_t{1}, size_t{63}, size_t{64}, size_t{1000}}) {
            // One-byte pieces would need a million update calls per digest here.
            if (c.text.size() > 100000 && piece == 1) continue;
            EXPECT_EQ(Md5(c.text, piece), c.md5) << piece;
            EXPECT_EQ(Sha1(c.text, piece), c.sha1) << piece;
        }
    }
}

TEST(Digest, InputAfterTheResultCorruptsTheContext) {
    SHA1Context context;
    SHA1_Reset(&context);
    SHA1_Input(&context, "abc", 3);
    ASSERT_TRUE(SHA1_Result(&context));
    // Asking twice is allowed: the second call still succeeds, and it is the later input that
    // makes the result fail.
    ASSERT_TRUE(SHA1_Result(&context));
    SHA1_Input(&context, "d", 1);
    EXPECT_TRUE(context.corrupted);
    EXPECT_FALSE(SHA1_Result(&context));
}

} // namespace
