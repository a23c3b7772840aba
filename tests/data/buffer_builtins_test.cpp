// The buffer built-ins called by their registered names: the table, handle checks and error
// texts, reads and writes, copies, digests and compression, and files in the save area.
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "tests/data/builtin_fixture.h"

#include <string>
#include <vector>

namespace {

using BufferBuiltinTest = BuiltinTest;

// Wraps an index as a typed buffer reference. The built-ins accept plain numbers as well, and the
// tests use both forms.
TV BufferRef(int32_t index) {
    return Ref(REF_TAG_BUFFER, index);
}

// A new buffer through buffer_create; its index.
int32_t Create(int32_t size, int32_t type, int32_t alignment = 1) {
    auto result = BuiltinTest::Call("buffer_create", {&Real(size), &Real(type), &Real(alignment)});
    EXPECT_EQ(result->v.Kind(), VALUE_REF);
    // A reference holds its type tag in the upper 32 bits and the index in the lower 32, so v32
    // alone gives the index.
    EXPECT_EQ(static_cast<uint32_t>(static_cast<uint64_t>(result->v.v64) >> 32), REF_TAG_BUFFER);
    return result->v.v32;
}

// Copies the used bytes only, not the full size, and keeps embedded zeros.
std::string Used(int32_t index) {
    IBuffer* b = Buffer_Get(index);
    return std::string(b->data, b->data + b->usedSize);
}

TEST_F(BufferBuiltinTest, TheTableGrowsAndReusesTheLowestFreeEntry) {
    // The table may already have grown in an earlier test and keeps its length, so the expected
    // lengths below are the larger of the old length and 32 or 64.
    int32_t before = Buffer_TableLength();
    EXPECT_EQ(Create(8, BUFFER_FIXED), 0);
    EXPECT_EQ(Buffer_TableLength(), std::max(before, 32));
    // Entries 1 to 32 bring the total to 33, one more than 32 slots hold, so the last creation
    // doubles the table to 64.
    for (int32_t i = 1; i < 33; ++i)
        EXPECT_EQ(Create(0, BUFFER_GROW), i);
    EXPECT_EQ(Buffer_TableLength(), std::max(before, 64));
    Call("buffer_delete", {&BufferRef(5)});
    EXPECT_EQ(Number(Call("buffer_exists", {&Real(5)})), 0);
    // Entry 5 was freed, so it is used again before index 33. That leaves 33 live buffers with 32
    // as the highest index.
    EXPECT_EQ(Create(4, BUFFER_WRAP), 5);
    int32_t last = 0, length = 0;
    EXPECT_EQ(Buffer_CountLive(&last, &length), 33);
    EXPECT_EQ(last, 32);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(BufferBuiltinTest, CreationChecks) {
    // The limits are tested just outside: alignment 0 and 1025 are refused, while 1024 is accepted
    // further down. Size -1 is refused, and 0 is accepted.
    const struct {
        int32_t size, type, alignment;
        const char* error;
    } cases[] = {
        {-1, BUFFER_FIXED, 1, "buffer_create: Illegal size -1"},
        {8, BUFFER_FIXED, 0, "buffer_create: Illegal alignment size 0"},
        {8, BUFFER_FIXED, 1025, "buffer_create: Illegal alignment size 1025"},
        {8, 5, 1,
         "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, "
         "buffer_fast, buffer_vbuffer"},
    };
    for (const auto& c : cases) {
        auto result = Call("buffer_create", {&Real(c.size), &Real(c.type), &Real(c.alignment)});
        EXPECT_EQ(TakeError(), c.error);
        // On failure the result must not be a reference, so that a script cannot take it for a
        // buffer.
        EXPECT_NE(result->v.Kind(), VALUE_REF);
    }
    // A failed creation leaves no entry taken; size 0 is fine.
    EXPECT_EQ(Create(0, BUFFER_FIXED), 0);
    EXPECT_EQ(Number(Call("buffer_get_size", {&BufferRef(0)})), 0);
    EXPECT_EQ(Create(0, BUFFER_VBUFFER, 1024), 1);
    EXPECT_EQ(Number(Call("buffer_get_alignment", {&Real(1)})), 1024);
    EXPECT_EQ(Number(Call("buffer_get_type", {&Real(1)})), BUFFER_VBUFFER);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(BufferBuiltinTest, HandleChecksAndTheirTexts) {
    Create(4, BUFFER_FIXED);
    Create(4, BUFFER_FIXED);
    Call("buffer_delete", {&Real(1)});
    // The table length depends on which tests ran before, so this part of the text is built at run
    // time and added only to the out-of-range messages.
    const std::string max = " max is " + std::to_string(Buffer_TableLength());
    struct {
        TV handle;
        const char* error;
    } cases[] = {
        {Ref(0x02000002, 0), "buffer_tell argument 1 incorrect type (ds_map) expecting a buffer"},
        {Undefined(), "buffer_tell argument 1 incorrect type (undefined) expecting a buffer"},
        {Real(5000), "buffer_tell argument 1 invalid reference to (buffer) - requested 5000"},
        {Real(-1), "buffer_tell argument 1 invalid reference to (buffer) - requested -1"},
        {Real(1), "Illegal Buffer Index 1"},
    };
    for (auto& c : cases) {
        auto result = Call("buffer_tell", {&c.handle});
        std::string expected = c.error;
        if (expected.find("invalid reference") != std::string::npos) expected += max;
        EXPECT_EQ(TakeError(), expected);
        EXPECT_EQ(Number(result), -1);
    }
    // A numeric string is converted, so "0" reaches buffer 0; text such as "abc" is not a handle.
    EXPECT_EQ(Number(Call("buffer_tell", {&Str("0")})), 0);
    EXPECT_EQ(TakeError(), "");
    // The lenient queries and buffer_exists never raise.
    TV undefined, text = Str("abc"), array = EmptyArray(), deleted = Real(1), never = Real(99);
    for (RValue* quiet : {&undefined, &text, &array, &deleted, &never}) {
        EXPECT_EQ(Number(Call("buffer_get_type", {quiet})), -1);
        EXPECT_EQ(Number(Call("buffer_get_alignment", {quiet})), -1);
        auto exists = Call("buffer_exists", {quiet});
        // The answer is a real boolean, not a number, even for values that are no handle at all.
        EXPECT_EQ(exists->v.Kind(), VALUE_BOOL);
        EXPECT_EQ(exists->v.val, 0);
    }
    EXPECT_EQ(Number(Call("buffer_exists", {&BufferRef(0)})), 1);
    EXPECT_EQ(TakeError(), "");
    auto address = Call("buffer_get_address", {&Real(0)});
    EXPECT_EQ(address->v.Kind(), VALUE_PTR);
    EXPECT_EQ(address->v.ptr, Buffer_Get(0)->data);
    address = Call("buffer_get_address", {&Real(1)});
    EXPECT_EQ(TakeError(), "Illegal Buffer Index 1");
    // After the error the address is null, so no stale pointer to the deleted buffer's data comes
    // back.
    EXPECT_EQ(address->v.ptr, nullptr);
}

TEST_F(BufferBuiltinTest, WriteReadPeekPokeSeek) {
    // With alignment 4 each write starts at a multiple of 4: the U8 goes to byte 0, the U16 moves
    // up from 1 to bytes 4 and 5.
    int32_t b = Create(8, BUFFER_FIXED, 4);
    TV ref = BufferRef(b);
    // An unknown data type gives -1 and raises nothing, as the empty error text below confirms.
    EXPECT_EQ(Number(Call("buffer_write", {&ref, &Real(99), &Real(1)})), -1);
    EXPECT_EQ(Number(Call("buffer_write", {&ref, &Real(BUFFER_U8), &Real(5)})), 0);
    EXPECT_EQ(Number(Call("buffer_write", {&ref, &Real(BUFFER_U16), &Real(7)})), 0);
    // The position goes from 6 up to 8, where a fixed buffer of 8 bytes has no room, so the result
    // is -2. The aligned position is kept, as buffer_tell shows.
    EXPECT_EQ(Number(Call("buffer_write", {&ref, &Real(BUFFER_U32), &Real(1)})), -2);
    EXPECT_EQ(Number(Call("buffer_tell", {&ref})), 8);
    EXPECT_EQ(Number(Call("buffer_seek", {&ref, &Real(0), &Real(4)})), 4);
    EXPECT_EQ(Number(Call("buffer_read", {&ref, &Real(BUFFER_U16)})), 7);
    // Poke and peek take a byte offset and ignore the alignment: offset 1 is no multiple of 4, yet
    // the value comes back from there.
    Call("buffer_poke", {&ref, &Real(1), &Real(BUFFER_U8), &Real(9)});
    EXPECT_EQ(Number(Call("buffer_peek", {&ref, &Real(1), &Real(BUFFER_U8)})), 9);
    // Peeking outside gives undefined without an error, unlike buffer_read, which raises one on a
    // fixed buffer.
    EXPECT_EQ(Call("buffer_peek", {&ref, &Real(8), &Real(BUFFER_U8)})->v.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Number(Call("buffer_sizeof", {&Real(BUFFER_F64)})), 8);
    EXPECT_EQ(Number(Call("buffer_sizeof", {&Real(BUFFER_STRING)})), 0);
    EXPECT_EQ(TakeError(), "");
    // Reading past the end of a fixed buffer is an error; of a fast buffer, not.
    Call("buffer_seek", {&ref, &Real(2), &Real(0)});
    auto past = Call("buffer_read", {&ref, &Real(BUFFER_U8)});
    EXPECT_EQ(TakeError(), "Attempting to read from outside the buffer, returning 0");
    EXPECT_EQ(Number(past), 0);
    TV fast = BufferRef(Create(1, BUFFER_FAST));
    Call("buffer_seek", {&fast, &Real(2), &Real(0)});
    EXPECT_EQ(Number(Call("buffer_read", {&fast, &Real(BUFFER_U8)})), 0);
    EXPECT_EQ(Number(Call("buffer_read", {&fast, &Real(BUFFER_U16)})), 0);
    EXPECT_EQ(TakeError(), "");
    // A value the data type cannot take raises the conversion's error.
    Call("buffer_seek", {&ref, &Real(0), &Real(0)});
    Call("buffer_write", {&ref, &Real(BUFFER_U8), &EmptyArray()});
    EXPECT_EQ(TakeError(),
              "buffer_write argument 1 incorrect type (array) expecting a Number (VVGI32)");
}

TEST_F(BufferBuiltinTest, DeleteRefusesABufferInUse) {
    int32_t b = Create(4, BUFFER_FIXED);
    Buffer_Get(b)->refCount = 2;
    Call("buffer_delete", {&BufferRef(b)});
    EXPECT_EQ(TakeError(), "Cannot delete buffer, it's in use by 2 others");
    // Being in use blocks only deletion; the buffer can still be written.
    EXPECT_EQ(Number(Call("buffer_write", {&BufferRef(b), &Real(BUFFER_U8), &Real(1)})), 0);
    Buffer_Get(b)->refCount = 0;
    Call("buffer_delete", {&BufferRef(b)});
    // Deleting the same buffer again is silent, so scripts need no check before a second delete.
    Call("buffer_delete", {&BufferRef(b)});
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Buffer_Get(b), nullptr);
}

TEST_F(BufferBuiltinTest, SizesFillAndResize) {
    TV ref = BufferRef(Create(8, BUFFER_FIXED));
    // Fills 4 bytes from offset 2 with the value 3, which touches bytes 2 to 5 and raises the used
    // size to 6.
    Call("buffer_fill", {&ref, &Real(2), &Real(BUFFER_U8), &Real(3), &Real(4)});
    EXPECT_EQ(Used(ref.v.v32), std::string("\0\0\3\3\3\3", 6));
    // A smaller value does not shrink the used size: it stays 6. A larger one is cut to the
    // buffer's size, so 50 becomes 8.
    Call("buffer_set_used_size", {&ref, &Real(2)});
    EXPECT_EQ(Buffer_Get(ref.v.v32)->usedSize, 6);
    Call("buffer_set_used_size", {&ref, &Real(50)});
    EXPECT_EQ(Buffer_Get(ref.v.v32)->usedSize, 8);
    Call("buffer_set_used_size", {&ref, &Real(-1)});
    EXPECT_EQ(TakeError(), "Illegal size passed to buffer_set_used_size -1");
    // Shrinking keeps the first 3 bytes and lowers the used size from 8 to 3 with them.
    Call("buffer_resize", {&ref, &Real(3)});
    EXPECT_EQ(Number(Call("buffer_get_size", {&ref})), 3);
    EXPECT_EQ(Used(ref.v.v32), std::string("\0\0\3", 3));
}

TEST_F(BufferBuiltinTest, CopyChecks) {
    TV a = BufferRef(Create(6, BUFFER_FIXED)), b = BufferRef(Create(6, BUFFER_GROW));
    // The third buffer created gets index 2, the number expected in the error texts below. Nothing
    // may be created after its deletion, or the entry would be reused.
    TV gone = BufferRef(Create(6, BUFFER_GROW));
    Call("buffer_delete", {&gone});
    Call("buffer_write", {&a, &Real(BUFFER_TEXT), &Str("hello")});
    // Takes 3 bytes from offset 1 of "hello" and puts them at offset 4; the skipped bytes 0 to 3
    // read as zeros and count as used.
    EXPECT_EQ(Number(Call("buffer_copy", {&a, &Real(1), &Real(3), &b, &Real(4)})), 0);
    EXPECT_EQ(Used(b.v.v32), std::string("\0\0\0\0ell", 7));
    Call("buffer_copy", {&gone, &Real(0), &Real(1), &b, &Real(0)});
    EXPECT_EQ(TakeError(), "Illegal Source Buffer Index 2");
    Call("buffer_copy", {&a, &Real(0), &Real(1), &gone, &Real(0)});
    EXPECT_EQ(TakeError(), "Illegal Destination Buffer Index 2");
    Call("buffer_copy", {&a, &Real(0), &Real(1), &a, &Real(0)});
    EXPECT_EQ(TakeError(), "Source and Destination buffers can't be the same");
}

TEST_F(BufferBuiltinTest, CopyStride) {
    TV source = BufferRef(Create(10, BUFFER_FIXED));
    Call("buffer_write", {&source, &Real(BUFFER_TEXT), &Str("0123456789")});
    TV destination = BufferRef(Create(16, BUFFER_FIXED));
    // The dots make the bytes that the copy leaves alone visible. Filling also raised the used
    // size to 16, so it is put back to 0 to show what the copy itself sets.
    Call("buffer_fill", {&destination, &Real(0), &Real(BUFFER_U8), &Real('.'), &Real(16)});
    Buffer_Get(destination.v.v32)->usedSize = 0;
    // Blocks of 4 every 4 bytes run past the source's end: the copy stops at its first byte
    // outside.
    auto result = Call("buffer_copy_stride", {&source, &Real(0), &Real(4), &Real(4), &Real(3),
                                              &destination, &Real(0), &Real(5)});
    EXPECT_EQ(Number(result), 0);
    IBuffer* d = Buffer_Get(destination.v.v32);
    // Blocks start at 0, 4 and 8 in the source and at 0, 5 and 10 in the destination. The third
    // has only "89" left, so the last byte written is 11 and the used size is 12.
    EXPECT_EQ(std::string(d->data, d->data + 16), "0123.4567.89....");
    EXPECT_EQ(d->usedSize, 12);
    // A wrap source goes round; a grow destination grows to hold every block.
    TV wrap = BufferRef(Create(4, BUFFER_WRAP));
    Call("buffer_write", {&wrap, &Real(BUFFER_TEXT), &Str("abcd")});
    TV grow = BufferRef(Create(1, BUFFER_GROW));
    // The source offsets are -1, 2 and 5, taken round a buffer of 4: -1 gives "da", 2 gives "cd",
    // and 5 becomes 1 and gives "bc".
    Call("buffer_copy_stride",
         {&wrap, &Real(-1), &Real(2), &Real(3), &Real(3), &grow, &Real(0), &Real(2)});
    EXPECT_EQ(Used(grow.v.v32), "dacdbc");
    const struct {
        double size, count, destination;
        const char* error;
    } cases[] = {
        {-1, 1, 1, "Size cannot be a negative number"},
        {1, -1, 1, "Count cannot be a negative number"},
        {1, 1, 0, "Source and Destination buffers can't be the same"},
        {1, 1, 9, "Illegal Destination Buffer Index 9"},
    };
    for (const auto& c : cases) {
        // Source 0 and destination 1 are the first two buffers of this test, so each row breaks
        // just one rule.
        Call("buffer_copy_stride", {&Real(0), &Real(0), &Real(c.size), &Real(1), &Real(c.count),
                                    &Real(c.destination), &Real(0), &Real(1)});
        EXPECT_EQ(TakeError(), c.error);
    }
    Call("buffer_copy_stride",
         {&Real(9), &Real(0), &Real(1), &Real(1), &Real(1), &Real(1), &Real(0), &Real(1)});
    EXPECT_EQ(TakeError(), "Illegal Source Buffer Index 9");
}

TEST_F(BufferBuiltinTest, DigestsBase64AndCompression) {
    TV ref = BufferRef(Create(3, BUFFER_FIXED));
    Call("buffer_write", {&ref, &Real(BUFFER_TEXT), &Str("abc")});
    // Size -1 means up to the end of the used bytes, here all of "abc".
    EXPECT_EQ(TextOf(&Call("buffer_md5", {&ref, &Real(0), &Real(-1)})->v),
              "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(TextOf(&Call("buffer_sha1", {&ref, &Real(0), &Real(-1)})->v),
              "a9993e364706816aba3e25717850c26c9cd0d89d");
    // This is the bitwise complement of the usual CRC-32 of "abc", 891568578: the final inversion
    // is not applied. It is also above the signed 32-bit limit, so the result has to be passed on
    // as an unsigned value.
    EXPECT_EQ(Number(Call("buffer_crc32", {&ref, &Real(0), &Real(-1)})), 3403398717.0);
    EXPECT_EQ(TextOf(&Call("buffer_base64_encode", {&ref, &Real(1), &Real(-1)})->v), "YmM=");
    // An offset at or past the used size is taken back to the last used byte.
    for (double offset : {3.0, 10.0})
        EXPECT_EQ(TextOf(&Call("buffer_base64_encode", {&ref, &Real(offset), &Real(-1)})->v),
                  "Yw==")
            << offset;
    TV empty = BufferRef(Create(0, BUFFER_GROW));
    // Without any used byte there is nothing to digest, and the result is undefined instead of the
    // digest of empty input.
    EXPECT_EQ(Call("buffer_md5", {&empty, &Real(0), &Real(-1)})->v.Kind(), VALUE_UNDEFINED);

    auto decoded = Call("buffer_base64_decode", {&Str("aGVsbG8=")});
    ASSERT_EQ(decoded->v.Kind(), VALUE_REF);
    EXPECT_EQ(Used(decoded->v.v32), "hello");
    EXPECT_EQ(Buffer_Get(decoded->v.v32)->type, BUFFER_GROW);
    EXPECT_EQ(Number(Call("buffer_base64_decode", {&Str("!!!!")})), -1);
    // Decodes to "XY" and writes it from offset 1 over "abc", which leaves "aXY".
    Call("buffer_base64_decode_ext", {&ref, &Str("WFk="), &Real(1)});
    EXPECT_EQ(Used(ref.v.v32), "aXY");

    // The compressed buffer has the source's type and alignment.
    for (int32_t type : {BUFFER_FAST, BUFFER_FIXED}) {
        // The fixed buffer gets alignment 8 so that a default of 1 in the unpacked buffer would be
        // noticed.
        TV source = BufferRef(Create(64, type, type == BUFFER_FAST ? 1 : 8));
        Call("buffer_fill", {&source, &Real(0), &Real(BUFFER_U8), &Real(42), &Real(64)});
        auto packed = Call("buffer_compress", {&source, &Real(0), &Real(-1)});
        ASSERT_EQ(packed->v.Kind(), VALUE_REF);
        IBuffer* p = Buffer_Get(packed->v.v32);
        EXPECT_EQ(p->type, type);
        EXPECT_EQ(p->usedSize, p->size);
        // The position after compressing depends on the type: at the end for a fast buffer, at the
        // start for a fixed one.
        EXPECT_EQ(p->position, type == BUFFER_FAST ? p->size : 0);
        auto unpacked = Call("buffer_decompress", {&*packed});
        ASSERT_EQ(unpacked->v.Kind(), VALUE_REF);
        EXPECT_EQ(Used(unpacked->v.v32), Used(source.v.v32));
        EXPECT_EQ(Buffer_Get(unpacked->v.v32)->alignment, type == BUFFER_FAST ? 1 : 8);
    }
    EXPECT_EQ(Number(Call("buffer_compress", {&empty, &Real(0), &Real(-1)})), -1);
    // "aXY" is not compressed data, so inflating fails: the result is -1 and the reason goes to
    // the console, not into a raised error.
    EXPECT_EQ(Number(Call("buffer_decompress", {&ref})), -1);
    EXPECT_NE(TakeConsole().find("inflate failed with error:"), std::string::npos);
    // An empty buffer only gives -1, but a deleted one raises an error, so the same handle is
    // tried in both states.
    Call("buffer_delete", {&empty});
    Call("buffer_compress", {&empty, &Real(0), &Real(-1)});
    EXPECT_EQ(TakeError(), "Error in buffer_compress(): Illegal Buffer Index");
    Call("buffer_decompress", {&empty});
    EXPECT_EQ(TakeError(), "Error in buffer_decompress(): Illegal Buffer Index");
}

TEST_F(BufferBuiltinTest, SaveAndLoadInTheSaveArea) {
    TV ref = BufferRef(Create(16, BUFFER_FIXED));
    Call("buffer_write", {&ref, &Real(BUFFER_TEXT), &Str("abcdef")});
    // Only the 6 used bytes are written, not all 16, and the result is 0 on success.
    EXPECT_EQ(Number(Call("buffer_save", {&ref, &Str("saves/whole.bin")})), 0);
    EXPECT_EQ(ReadFile(SaveFolder() + "saves/whole.bin"), "abcdef");
    Call("buffer_save_ext", {&ref, &Str("part.bin"), &Real(2), &Real(3)});
    EXPECT_EQ(ReadFile(SaveFolder() + "part.bin"), "cde");
    // Out-of-range arguments are brought into range: offset -4 becomes 0 and size 100 is cut to
    // the 6 used bytes.
    Call("buffer_save_ext", {&ref, &Str("rest.bin"), &Real(-4), &Real(100)});
    EXPECT_EQ(ReadFile(SaveFolder() + "rest.bin"), "abcdef");

    // The save area wins over the game folder.
    WriteFile(GameFolder() + "saves/whole.bin", "from the game");
    auto loaded = Call("buffer_load", {&Str("saves/whole.bin")});
    ASSERT_EQ(loaded->v.Kind(), VALUE_REF);
    IBuffer* b = Buffer_Get(loaded->v.v32);
    EXPECT_EQ(b->type, BUFFER_GROW);
    EXPECT_EQ(b->size, 6);
    EXPECT_EQ(Used(loaded->v.v32), "abcdef");
    WriteFile(GameFolder() + "only.txt", "game");
    EXPECT_EQ(Used(Call("buffer_load", {&Str("only.txt")})->v.v32), "game");

    // A missing file gives -1 and a console line but raises nothing, as the error check at the end
    // of the test confirms.
    EXPECT_EQ(Number(Call("buffer_load", {&Str("missing.bin")})), -1);
    EXPECT_EQ(TakeConsole(), "ERROR!!! :: Failed to open file: missing.bin for buffer_load()\n");
    EXPECT_EQ(Number(Call("buffer_load", {&Str("http://host/file")})), -1);

    TV fixed = BufferRef(Create(5, BUFFER_FIXED));
    // The file holds "cde" and goes in at offset 3 of 5 bytes, so a fixed buffer takes "cd" and
    // drops the rest.
    Call("buffer_load_ext", {&fixed, &Str("part.bin"), &Real(3)});
    EXPECT_EQ(Used(fixed.v.v32), std::string("\0\0\0cd", 5));
    TV wrap = BufferRef(Create(4, BUFFER_WRAP));
    // Reads 5 bytes from file offset 1, "bcdef", to position 2 of a wrap buffer of 4. They land on
    // 2, 3, 0, 1 and 2 again, so "f" replaces "b" and the data is "defc".
    Call("buffer_load_partial", {&wrap, &Str("saves/whole.bin"), &Real(1), &Real(5), &Real(2)});
    EXPECT_EQ(std::string(Buffer_Get(wrap.v.v32)->data, Buffer_Get(wrap.v.v32)->data + 4), "defc");
    EXPECT_EQ(TakeError(), "");
}

} // namespace
