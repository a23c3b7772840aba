// Buffer digests, base64 and zlib streams against Python's hashlib, base64 and zlib.
#include "runner/core/memory/memory_manager.h"
#include "runner/data/buffers/buffer.h"
#include "tests/core/value_test_util.h"
#include "tests/support/python_run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// One line of the script's output. The digests stay as text, while data and compressed are decoded
// from hex; crc32 is hex text that the test parses itself.
struct Reference {
    Bytes data;
    std::string md5, sha1, crc32, base64;
    Bytes compressed;
};

// Reads two hex digits per byte, so "0aff" gives {10, 255}. A lone "-" stands for no bytes,
// because a field read with >> can't be empty.
Bytes FromHex(const std::string& hex) {
    Bytes bytes;
    if (hex == "-") return bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Runs the script once and splits its output at white space. A failed run is only recorded here,
// so the caller must check how many records came back.
std::vector<Reference> LoadReferences() {
    std::string output, error;
    EXPECT_TRUE(Python_Run(TEST_SOURCE_DIR "/buffer_reference.py", {"cases"}, &output, &error))
        << error;
    std::vector<Reference> references;
    std::istringstream lines(output);
    std::string hex, md5, sha1, crc, b64, compressed;
    // A record counts only when all six fields were read, so an incomplete last line is dropped.
    while (lines >> hex >> md5 >> sha1 >> crc >> b64 >> compressed)
        references.push_back(
            {FromHex(hex), md5, sha1, crc, b64 == "-" ? "" : b64, FromHex(compressed)});
    return references;
}

// Computed once for all the tests.
const std::vector<Reference>& References() {
    static const std::vector<Reference> references = LoadReferences();
    return references;
}

// A fixed buffer holding the bytes, used size included.
std::unique_ptr<IBuffer> Holding(const Bytes& data, int32_t type = BUFFER_FIXED) {
    // Alignment 1 packs the bytes without gaps. The write leaves the position at the end, which
    // doesn't matter to the digests since they take their own offset.
    auto b = std::make_unique<Buffer_Standard>(static_cast<int32_t>(data.size()), type, 1);
    b->WriteBytes(data.data(), 1, static_cast<int32_t>(data.size()));
    return b;
}

// MD5, SHA1 and Base64Encode share one signature, so a member pointer selects among them. CRC32
// gives a number and is called directly.
std::string Text(IBuffer* b, void (IBuffer::*digest)(RValue*, int32_t, int32_t), int32_t offset,
                 int32_t count) {
    TV out;
    (b->*digest)(&out.v, offset, count);
    return TextOf(&out.v);
}

class BufferReferenceTest : public ValueTest {};

TEST_F(BufferReferenceTest, DigestsAndBase64MatchPython) {
    const std::vector<Reference>& references = References();
    // Must match the number of records the script prints. Without this stop an empty list would
    // pass, as the loop would check nothing.
    ASSERT_EQ(references.size(), 17u);
    for (const Reference& r : references) {
        auto b = Holding(r.data);
        SCOPED_TRACE(r.data.size());
        if (r.data.empty()) {
            // A buffer of size 0 has no digest.
            TV out;
            b->MD5(&out.v, 0, -1);
            EXPECT_EQ(out.v.Kind(), VALUE_UNDEFINED);
        } else {
            EXPECT_EQ(Text(b.get(), &IBuffer::MD5, 0, -1), r.md5);
            EXPECT_EQ(Text(b.get(), &IBuffer::SHA1, 0, -1), r.sha1);
            TV crc;
            b->CRC32(&crc.v, 0, -1);
            // CRC32 returns the value without the final bit inversion of the usual CRC-32, so
            // Python's result is inverted before comparing.
            EXPECT_EQ(static_cast<uint32_t>(crc.v.val),
                      ~static_cast<uint32_t>(std::stoul(r.crc32, nullptr, 16)));
        }
        // Unlike the digests, base64 is also checked for the empty buffer, which must give an
        // empty text.
        EXPECT_EQ(Text(b.get(), &IBuffer::Base64Encode, 0, -1), r.base64);
        Buffer_Standard decoded;
        // Decoding an empty text reports false and must leave the used size at 0, which the next
        // check relies on.
        EXPECT_EQ(decoded.Base64Decode(r.base64.c_str(), 0, -1), !r.data.empty());
        EXPECT_EQ(Bytes(decoded.data, decoded.data + decoded.usedSize), r.data);
    }
    TV abc;
    // A fixed value that doesn't depend on Python: the usual CRC-32 of "abc" is 0x352441C2, and
    // its inverse 0xCADBBE3D is 3403398717.
    Holding({'a', 'b', 'c'})->CRC32(&abc.v, 0, -1);
    EXPECT_EQ(abc.v.val, 3403398717.0);
}

TEST_F(BufferReferenceTest, DigestRangesClampOrGoRound) {
    const Bytes data = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    struct Case {
        int32_t type, offset, count;
        std::string bytes;
    };
    // In a fixed buffer an offset of -5 becomes 0 with the count kept, 12 becomes the last byte,
    // and a count of 50 stops at the end. In a wrap buffer offset -1 is byte 9, and a count of 25
    // passes the ten bytes more than once. A count of -1 there takes one full round from the
    // offset.
    const Case cases[] = {
        {BUFFER_FIXED, 3, 4, "3456"},
        {BUFFER_FIXED, -5, 2, "01"},
        {BUFFER_FIXED, 8, 50, "89"},
        {BUFFER_FIXED, 12, -1, "9"},
        {BUFFER_WRAP, 8, 5, "89012"},
        {BUFFER_WRAP, -1, 3, "901"},
        {BUFFER_WRAP, 5, 25, "5678901234567890123456789"},
        {BUFFER_WRAP, 4, -1, "4567890123"},
    };
    for (const Case& c : cases) {
        auto b = Holding(data, c.type);
        // Holds the expected bytes in a row, so a range digest is compared with a plain
        // whole-buffer digest and no hashes need to be listed.
        auto flat = Holding(Bytes(c.bytes.begin(), c.bytes.end()));
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(Text(b.get(), &IBuffer::MD5, c.offset, c.count),
                  Text(flat.get(), &IBuffer::MD5, 0, -1));
        EXPECT_EQ(Text(b.get(), &IBuffer::SHA1, c.offset, c.count),
                  Text(flat.get(), &IBuffer::SHA1, 0, -1));
        TV crc, flatCrc;
        b->CRC32(&crc.v, c.offset, c.count);
        flat->CRC32(&flatCrc.v, 0, -1);
        EXPECT_EQ(crc.v.val, flatCrc.v.val);
    }
}

// Compares inflated contents in both directions and never the compressed bytes, since two deflate
// encoders may give different streams for the same data.
TEST_F(BufferReferenceTest, CompressionRoundTripsWithPython) {
    const std::vector<Reference>& references = References();
    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char folder[] = "/tmp/runner-zlib-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::vector<std::string> files;
    std::vector<std::string> expected;
    for (size_t i = 0; i < references.size(); ++i) {
        const Reference& r = references[i];
        SCOPED_TRACE(r.data.size());
        // Python's stream inflates to the bytes.
        auto stream = Holding(r.compressed);
        int32_t length = -1;
        uint8_t* inflated = stream->Decompress(&length);
        // Holds for the empty record too: a valid stream of no bytes gives a block with length 0,
        // not null.
        ASSERT_NE(inflated, nullptr);
        EXPECT_EQ(Bytes(inflated, inflated + length), r.data);
        MM_FREE(inflated);
        // Ours goes to Python.
        auto b = Holding(r.data);
        uint8_t* block = b->Compress(0, -1, &length);
        // Nothing to compress gives null. Skipping here adds to neither list, so files and
        // expected stay in step.
        if (r.data.empty()) {
            EXPECT_EQ(block, nullptr);
            continue;
        }
        ASSERT_NE(block, nullptr);
        std::string name = std::string(folder) + "/" + std::to_string(i);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Python opens it.
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<char*>(block), length);
        MM_FREE(block);
        files.push_back(name);
        expected.push_back(r.sha1);
    }
    std::string output, error;
    std::vector<std::string> args = {"inflate"};
    args.insert(args.end(), files.begin(), files.end());
    ASSERT_TRUE(Python_Run(TEST_SOURCE_DIR "/buffer_reference.py", args, &output, &error)) << error;
    std::istringstream lines(output);
    for (const std::string& sha1 : expected) {
        // Fresh for each line, so a missing line of output compares as an empty text and fails.
        std::string got;
        lines >> got;
        EXPECT_EQ(got, sha1);
    }
    for (const std::string& name : files)
        std::remove(name.c_str());
    // rmdir removes only an empty folder, so the files have to go first.
    rmdir(folder);
}

TEST_F(BufferReferenceTest, CompressedRangesAndTruncatedStreams) {
    const Bytes data = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    auto b = Holding(data);
    // With a count of -1 Compress stops at the used size: offset 2 takes bytes 2 to 5, "cdef", and
    // leaves out "gh".
    b->usedSize = 6;
    int32_t length = 0;
    uint8_t* block = b->Compress(2, -1, &length);
    ASSERT_NE(block, nullptr);
    Bytes stream(block, block + length);
    MM_FREE(block);
    auto back = Holding(stream);
    uint8_t* inflated = back->Decompress(&length);
    ASSERT_NE(inflated, nullptr);
    EXPECT_EQ(std::string(inflated, inflated + length), "cdef");
    MM_FREE(inflated);
    // Every cut of the stream fails cleanly.
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        // Even a cut of one byte must fail, because a zlib stream ends with a checksum that is
        // then incomplete.
        auto partial = Holding(Bytes(stream.begin(), stream.begin() + static_cast<long>(cut)));
        EXPECT_EQ(partial->Decompress(&length), nullptr) << cut;
    }
    // -5 is zlib's Z_BUF_ERROR, given when the input runs out before the stream ends.
    EXPECT_NE(console.text.find("inflate failed with error:-5"), std::string::npos);
}

} // namespace
