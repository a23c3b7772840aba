// MurmurHash3 x86 32-bit against published vectors, and the text-key helpers built on it.
#include "runner/core/util/hash_murmur3.h"
#include "runner/core/util/string_key.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the reference table: the exact input bytes, the seed and the expected hash. The bytes
// sit in a std::string because it carries its own length, so inputs holding NUL bytes keep them.
struct Vector {
    std::string bytes;
    uint32_t seed;
    uint32_t hash;
};

TEST(HashMurmur3, PublishedVectors) {
    using namespace std::string_literals;
    // The s suffix on the zero-byte rows builds the string with its full length; a plain literal
    // would stop at the first NUL and turn those rows into the empty input. Lengths 0 to 4 cover
    // each tail size after the 4-byte blocks, and 13, 43 and 256 bytes run several blocks with
    // tails of 1, 3 and 0.
    const Vector vectors[] = {
        {"", 0, 0},
        {"", 1, 0x514E28B7},
        {"", 0xFFFFFFFF, 0x81F16F39},
        {"\xFF\xFF\xFF\xFF", 0, 0x76293B50},
        {"\x21\x43\x65\x87", 0, 0xF55B516B},
        {"\x21\x43\x65\x87", 0x5082EDEE, 0x2362F9DE},
        {"\x21\x43\x65", 0, 0x7E4A8634},
        {"\x21\x43", 0, 0xA0F7B07A},
        {"\x21", 0, 0x72661CF4},
        {"\0\0\0\0"s, 0, 0x2362F9DE},
        {"\0\0\0"s, 0, 0x85F0B427},
        {"\0\0"s, 0, 0x30F4C306},
        {"\0"s, 0, 0x514E28B7},
        {"aaaa", 0x9747B28C, 0x5A97808A},
        {"aaa", 0x9747B28C, 0x283E0130},
        {"aa", 0x9747B28C, 0x5D211726},
        {"a", 0x9747B28C, 0x7FA09EA6},
        {"abcd", 0x9747B28C, 0xF0478627},
        {"abc", 0x9747B28C, 0xC84A62DD},
        {"ab", 0x9747B28C, 0x74875592},
        {"Hello, world!", 0x9747B28C, 0x24884CBA},
        {"\xCF\x80\xCF\x80\xCF\x80\xCF\x80\xCF\x80\xCF\x80\xCF\x80\xCF\x80", 0x9747B28C,
         0xD58063C1},
        {std::string(256, 'a'), 0x9747B28C, 0x37405BDC},
        {"The quick brown fox jumps over the lazy dog", 0x9747B28C, 0x2FA826CD},
    };
    for (const Vector& v : vectors) {
        EXPECT_EQ(Hash_Murmur3(v.bytes.data(), v.bytes.size(), v.seed), v.hash)
            << "length " << v.bytes.size() << " seed " << v.seed;
    }
}

TEST(StringKey, HashIsSeedZeroOverTheBytesWithoutTerminator) {
    for (const char* text : {"", "a", "abc", "Hello, world!", "obj_player"}) {
        EXPECT_EQ(StringKey_Hash(text),
                  Hash_Murmur3(text, std::char_traits<char>::length(text), 0));
    }
    // A fixed value as well, since the loop above only shows that the two functions agree with
    // each other.
    EXPECT_EQ(StringKey_Hash("Hello, world!"), 0xC0363E43u);
}

TEST(StringKey, EqualsComparesContentIncludingLength) {
    // Separate strings put the same text at two addresses, so a comparison of pointers would fail
    // here.
    std::string a = "score", b = "score";
    EXPECT_TRUE(StringKey_Equals(a.c_str(), b.c_str()));
    EXPECT_FALSE(StringKey_Equals("score", "scores"));
    EXPECT_FALSE(StringKey_Equals("scores", "score"));
    EXPECT_TRUE(StringKey_Equals("", ""));
}

} // namespace
