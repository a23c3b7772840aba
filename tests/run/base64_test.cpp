// Base64 of byte blocks: padding, decoding that stops early, decoded lengths and short
// destinations.
#include "runner/run/base64.h"
#include "tests/core/value_test_util.h"

#include <string>

namespace {

using Base64Test = ValueTest;

std::string Encode(const std::string& bytes) {
    char text[64];
    Base64_Encode(bytes.data(), static_cast<int32_t>(bytes.size()), text, sizeof text);
    return text;
}

std::string Decode(const char* text, int32_t size = 64) {
    uint8_t bytes[64] = {};
    int32_t n = Base64_Decode(text, size, bytes, false);
    return std::string(bytes, bytes + n);
}

TEST_F(Base64Test, PaddingAndDecoding) {
    EXPECT_EQ(Encode("abc"), "YWJj");
    EXPECT_EQ(Encode("ab"), "YWI=");
    EXPECT_EQ(Encode("a"), "YQ==");
    EXPECT_EQ(Encode(""), "");
    EXPECT_EQ(Encode(std::string("\xFB\xFF", 2)), "+/8=");
    EXPECT_EQ(Decode("YWJj"), "abc");
    EXPECT_EQ(Decode("YWI="), "ab");
    EXPECT_EQ(Decode("YQ"), "a");
    EXPECT_EQ(Decode("YW Jj"), "a");
    EXPECT_EQ(Decode("YWJjYQ==YWJj"), "abca");
    EXPECT_EQ(Decode("YWJj", 2), "ab");
    EXPECT_EQ(Decode(""), "");
}

TEST_F(Base64Test, DecodedLengths) {
    EXPECT_EQ(Base64_DecodedLength("QUI="), 2);
    EXPECT_EQ(Base64_DecodedLength("QUJDRA=="), 4);
    EXPECT_EQ(Base64_DecodedLength("QUJD"), 3);
    EXPECT_EQ(Base64_DecodedLength("QUJDRA"), 4);
    EXPECT_EQ(Base64_DecodedLength(""), 0);
}

TEST_F(Base64Test, AShortDestinationIsAnError) {
    char text[8] = "xxxxxxx";
    Base64_Encode("abc", 3, text, 4);
    EXPECT_EQ(TakeError(), "base64_encode:: error too small a buffer passed in to base64_encode, "
                           "encoded size 4, buffer size 4\n");
    EXPECT_EQ(std::string(text), "xxxxxxx");
    Base64_Encode("abc", 3, text, 5);
    EXPECT_EQ(std::string(text), "YWJj");
}

} // namespace
