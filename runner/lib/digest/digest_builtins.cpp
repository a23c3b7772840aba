// The digest and base64 built-ins: MD5 and SHA-1 of texts (as UTF-8 bytes or as 16-bit units)
// and of files in the file areas, and base64 of texts.
#include "runner/lib/digest/digest_builtins.h"

#include <cstdio>
#include <string>
#include <vector>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/text/utf8.h"
#include "runner/core/util/base64.h"
#include "runner/core/values/counted_string.h"
#include "runner/data/digest/md5.h"
#include "runner/data/digest/sha1.h"
#include "runner/data/files/load_save.h"
#include "runner/data/files/path_map.h"

namespace {

// Eight one-argument built-ins hash text or files and turn text into base64 and back. The hash
// handlers are templates over a digest type with Feed and Hex, so one body serves both MD5 and
// SHA-1. Text goes in as its own bytes or as the 16-bit units from UnicodeUnits, and files go in
// through FeedFile. Each hash handler builds its own digest, so nothing is carried from one call
// to the next.
constexpr size_t kPathSize = 2048;
constexpr size_t kPiece = 2048;

// The constructor starts the context, Feed may be called repeatedly, and Hex closes the context,
// so Hex must come last and only once.
struct Md5Digest {
    MD5Context context;
    Md5Digest() { MD5_Init(&context); }
    void Feed(const void* bytes, size_t length) { MD5_Update(&context, bytes, length); }
    std::string Hex() {
        MD5_Final(&context);
        // Holds the 32 hexadecimal digits of a 16-byte digest and the terminating zero.
        char text[33];
        MD5_ToHex(&context, text);
        return text;
    }
};

struct Sha1Digest {
    SHA1Context context;
    Sha1Digest() { SHA1_Reset(&context); }
    void Feed(const void* bytes, size_t length) { SHA1_Input(&context, bytes, length); }
    std::string Hex() {
        // When no digest can be had the result is an empty text, so the buffer below is never read
        // unfilled.
        if (!SHA1_Result(&context)) return "";
        char text[41];
        SHA1_ToHex(&context, text);
        return text;
    }
};

// The text's code points as 16-bit little-endian units: one unit up to U+FFFF, else its low
// 16 bits and then the bits above them.
std::vector<uint8_t> UnicodeUnits(const char* text) {
    std::vector<uint8_t> bytes;
    // The low byte goes first: the unit 0x20AC is stored as AC 20.
    auto put = [&bytes](uint32_t unit) {
        bytes.push_back(uint8_t(unit));
        bytes.push_back(uint8_t(unit >> 8));
    };
    for (const char* cursor = text;;) {
        const uint32_t c = UTF8_GetChar(&cursor);
        // The terminating zero adds no unit, so an empty text gives no bytes at all.
        if (c == 0) break;
        put(c & 0xFFFF);
        // U+1F600 becomes the units F600 and 0001, stored as 00 F6 01 00. These are not UTF-16
        // surrogate pairs, so a digest taken over UTF-16 differs for such text.
        if (c > 0xFFFF) put(c >> 16);
    }
    return bytes;
}

// Feeds the named file to the digest: the save area's copy in pieces, else the game folder's
// whole; false when neither area holds it.
template <class Digest> bool FeedFile(Digest& digest, const char* name) {
    // The save area wins when both areas hold the name.
    const bool inSave = LoadSave_SaveFileExists(name);
    if (!inSave && !LoadSave_BundleFileExists(name)) return false;
    if (inSave) {
        char path[kPathSize];
        LoadSave_MapSavePath(path, sizeof path, name);
        FILE* file = path[0] ? std::fopen(path, "rb") : nullptr;
        // True means that the name exists, not that bytes were read.
        if (!file) return true;
        uint8_t piece[kPiece];
        size_t got;
        // The last piece is usually short, so the count read is fed and not the size of the array.
        while ((got = std::fread(piece, 1, sizeof piece, file)) > 0)
            digest.Feed(piece, got);
        std::fclose(file);
        return true;
    }
    int32_t size = 0;
    if (uint8_t* bytes = LoadSave_ReadBundleFile(name, &size)) {
        digest.Feed(bytes, size_t(size));
        // The block from the bundle reader belongs to this function once it is returned.
        MemoryManager::Free(bytes);
    }
    return true;
}

template <class Digest>
void F_string_utf8(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const std::string text = Arg_GetString(a, 0);
    Digest digest;
    digest.Feed(text.data(), text.size());
    RValue_SetString(r, digest.Hex().c_str());
}

template <class Digest>
void F_string_unicode(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const std::vector<uint8_t> units = UnicodeUnits(Arg_GetString(a, 0));
    Digest digest;
    digest.Feed(units.data(), units.size());
    RValue_SetString(r, digest.Hex().c_str());
}

template <class Digest> void F_file(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const std::string name = Arg_GetString(a, 0);
    Digest digest;
    // A missing file gives an empty text, while an empty file gives the digest of no bytes.
    RValue_SetString(r, FeedFile(digest, name.c_str()) ? digest.Hex().c_str() : "");
}

void F_base64_encode(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const std::string text = Arg_GetString(a, 0);
    // Base64 writes four characters for each started group of three bytes. Five bytes need 8
    // characters and a zero, and the formula gives 6 + 4 = 10.
    const size_t size = (4 * text.size()) / 3 + 4;
    std::vector<char> block(size, 0);
    Base64_Encode(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), block.data(),
                  int32_t(size));
    RValue_SetString(r, block.data());
}

void F_base64_decode(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const std::string text = Arg_GetString(a, 0);
    // Eight characters decode to at most 6 bytes, and the formula gives 6 + 4 = 10. The decoder is
    // offered one byte less, which keeps room for the zero added afterwards.
    const size_t size = (3 * text.size()) / 4 + 4;
    std::vector<uint8_t> block(size, 0);
    const int32_t written = Base64_Decode(text.c_str(), int32_t(size - 1), block.data(), true);
    block[size_t(written)] = 0;
    // The block is passed on as zero-terminated text, so a zero byte among the decoded data ends
    // the result there.
    RValue_SetString(r, reinterpret_cast<const char*>(block.data()));
}

template <BuiltinHandler H> constexpr BuiltinFunction Row(const char* name) {
    return {name, Builtin_Fixed<1, H>, 1};
}

const BuiltinFunction kRows[] = {
    Row<F_string_utf8<Md5Digest>>("md5_string_utf8"),
    Row<F_string_unicode<Md5Digest>>("md5_string_unicode"),
    Row<F_file<Md5Digest>>("md5_file"),
    Row<F_string_utf8<Sha1Digest>>("sha1_string_utf8"),
    Row<F_string_unicode<Sha1Digest>>("sha1_string_unicode"),
    Row<F_file<Sha1Digest>>("sha1_file"),
    Row<F_base64_encode>("base64_encode"),
    Row<F_base64_decode>("base64_decode"),
};

} // namespace

void DigestBuiltins_AddRows() {
    Function_AddRows(kRows);
}
