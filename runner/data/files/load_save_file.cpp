// LoadSaveFile: a growable byte block with a position and a used size, loaded and saved whole.
#include "runner/data/files/load_save_file.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/data/files/load_save.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <string>

// Offers stdio-like access to a file held wholly in memory. Opening loads the bytes or starts an
// empty block, and reads, writes and seeks then only move the position or change the block.
// Nothing reaches the disk until closing, which stores the used bytes of a file opened for writing
// and frees everything. The position may stand beyond the size after a seek or a read at the end;
// reads then give nothing, and a write fills the gap with zeros.
struct LoadSaveFile {
    // size bytes of the file and a zero byte after them; capacity counts both.
    uint8_t* data;
    // 64 bits wide, so that doubling it cannot overflow.
    int64_t capacity;
    int32_t size;
    int32_t position;
    // The bytes written at close.
    int32_t used;
    bool textMode;
    char* writeName;
    int32_t writeOnClose;
};

namespace {

// Makes room for newSize bytes and the zero after them; the new bytes are zero.
bool Grow(LoadSaveFile* file, int64_t newSize) {
    // Leaves room for the zero byte within the 32-bit range.
    if (newSize > INT32_MAX - 1) return false;
    if (newSize + 1 > file->capacity) {
        // Doubling saves a reallocation on every small write: capacity 101 growing to 150 bytes
        // becomes 202, not 151. The doubled value is capped, but the needed size always wins.
        int64_t capacity =
            std::max<int64_t>(newSize + 1, std::min<int64_t>(file->capacity * 2, INT32_MAX));
        void* data = MM_REALLOC(file->data, static_cast<uint64_t>(capacity));
        if (!data) return false;
        file->data = static_cast<uint8_t*>(data);
        file->capacity = capacity;
    }
    if (newSize > file->size) {
        // Starts at the old ending zero and includes the new one: growing from 3 to 5 clears
        // offsets 3, 4 and 5.
        std::memset(file->data + file->size, 0, static_cast<size_t>(newSize - file->size + 1));
        file->size = static_cast<int32_t>(newSize);
    }
    return true;
}

// On success the file owns the data; on failure the caller still does and must free it. Null data
// gives an empty file with its own block.
LoadSaveFile* NewFile(uint8_t* data, int32_t size) {
    // The position, write name and close flag are not set here, so they rely on the block starting
    // as zeros.
    auto* file = static_cast<LoadSaveFile*>(MM_ALLOC(sizeof(LoadSaveFile), true));
    if (!file) return nullptr;
    file->data = data;
    file->capacity = data ? int64_t{size} + 1 : 0;
    file->size = data ? size : 0;
    file->used = file->size;
    if (!data && !Grow(file, 0)) {
        MM_FREE(file);
        return nullptr;
    }
    return file;
}

int32_t ByteCount(int32_t elementSize, int32_t count) {
    if (elementSize <= 0 || count <= 0) return 0;
    // Multiplies in 64 bits and caps the result: 65536 elements of 65536 bytes give INT32_MAX, not
    // a wrapped 0.
    return static_cast<int32_t>(std::min<int64_t>(int64_t{elementSize} * count, INT32_MAX));
}

bool IsSpace(uint8_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

LoadSaveFile* LoadSave_FOpen(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    // The letters may stand in any order. Appending counts as reading because the old content must
    // be loaded first; "w" alone does not load it and so starts empty.
    bool text = std::strchr(mode, 't'), read = std::strchr(mode, 'r') || std::strchr(mode, 'a');
    bool append = std::strchr(mode, 'a');
    bool write = std::strchr(mode, 'w') || append || std::strchr(mode, '+');

    LoadSaveFile* file = nullptr;
    if (read) {
        int32_t size = 0;
        uint8_t* data = LoadSave_ReadBundleFile(path, &size);
        if (!data) data = LoadSave_ReadSaveFile(path, &size);
        if (data) {
            file = NewFile(data, size);
            if (!file) {
                MM_FREE(data);
                return nullptr;
            }
            // The byte order mark is skipped only in text mode; it stays in the block and is saved
            // again.
            if (text && size > 2 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
                file->position = 3;
        }
    }
    if (write) {
        if (file && append) file->position = file->size;
        // A missing file is no error when writing is allowed: "r+" starts an empty one, while
        // plain "r" returns null.
        if (!file) file = NewFile(nullptr, 0);
        if (!file) return nullptr;
        // The used size starts at the loaded size, so "r+" that overwrites only the beginning
        // keeps the old tail.
        file->used = std::min(std::max(file->used, file->position), file->size);
        file->writeName = MemoryManager::StrDup(path);
        file->writeOnClose = 1;
    }
    if (file) file->textMode = text;
    return file;
}

LoadSaveFile* LoadSave_FOpenMemory(const void* bytes, int32_t size) {
    if (size < 0 || (!bytes && size > 0)) return nullptr;
    auto* data = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint64_t>(size) + 1, true));
    if (!data) return nullptr;
    if (size > 0) std::memcpy(data, bytes, static_cast<size_t>(size));
    // No write name is set, so closing such a file stores nothing.
    LoadSaveFile* file = NewFile(data, size);
    if (!file) MM_FREE(data);
    return file;
}

bool LoadSave_FClose(LoadSaveFile* file) {
    if (!file) return false;
    bool written = false;
    // False also comes back for a file that was only read, so it does not by itself mean a failed
    // write.
    if (file->writeOnClose == 1 && file->writeName)
        written = LoadSave_WriteSaveFile(file->writeName, file->data, file->used);
    MM_FREE(file->writeName);
    MM_FREE(file->data);
    MM_FREE(file);
    return written;
}

int32_t LoadSave_FRead(void* destination, int32_t elementSize, int32_t count, LoadSaveFile* file) {
    if (!file || !destination || file->position >= file->size) return 0;
    // The answer is in bytes, not elements, and may end inside one: two 4-byte elements with 6
    // bytes left give 6.
    int32_t n = std::min(ByteCount(elementSize, count), file->size - file->position);
    std::memcpy(destination, file->data + file->position, static_cast<size_t>(n));
    file->position += n;
    return n;
}

int32_t LoadSave_FWrite(const void* source, int32_t elementSize, int32_t count,
                        LoadSaveFile* file) {
    if (!file) return 0;
    int32_t n = source ? ByteCount(elementSize, count) : 0;
    int64_t end = int64_t{file->position} + n;
    if (n > 0) {
        // The position may lie beyond the size: 2 bytes written at 10 into a 4-byte file give size
        // 12, with zeros from 4 to 9. When growing fails, the position and used size stay as they
        // were.
        if (end > file->size && !Grow(file, end)) return 0;
        std::memcpy(file->data + file->position, source, static_cast<size_t>(n));
        file->position = static_cast<int32_t>(end);
    }
    // Runs for an empty write too, which can raise the used size to the current position, but not
    // past the data.
    file->used =
        static_cast<int32_t>(std::max<int64_t>(file->used, std::min<int64_t>(end, file->size)));
    return n;
}

int32_t LoadSave_FWriteText(LoadSaveFile* file, const char* text) {
    if (!file || !text || !*text) return 0;
    std::string bytes;
    for (const char* p = text; *p; ++p) {
        // Adds a CR only where none stands before the LF, so "a\nb\r\n" gets one extra byte. This
        // happens whatever mode the file was opened with.
        if (*p == '\n' && (p == text || p[-1] != '\r')) bytes += '\r';
        bytes += *p;
    }
    if (bytes.size() > INT32_MAX) return 0;
    return LoadSave_FWrite(bytes.data(), 1, static_cast<int32_t>(bytes.size()), file);
}

int32_t LoadSave_FGetc(LoadSaveFile* file) {
    if (!file) return 0xFF;
    // The end gives the same 0xFF as a real byte of that value; LoadSave_FEof tells them apart.
    int32_t c = file->position < file->size ? file->data[file->position] : 0xFF;
    // Moves on even at the end, stopping only where the position would overflow.
    if (file->position < INT32_MAX) ++file->position;
    return c;
}

std::string LoadSave_FReadLine(LoadSaveFile* file) {
    if (!file) return "";
    if (file->position >= file->size) {
        LoadSave_FGetc(file);
        return "";
    }
    const uint8_t* begin = file->data + file->position;
    const uint8_t* end = file->data + file->size;
    auto* lf = static_cast<const uint8_t*>(std::memchr(begin, '\n', size_t(end - begin)));
    const uint8_t* lineEnd = lf ? lf : end;
    // A CR before the LF ends the line earlier, so CR LF and a lone CR both work.
    auto* cr = static_cast<const uint8_t*>(std::memchr(begin, '\r', size_t(lineEnd - begin)));
    if (cr) lineEnd = cr;
    std::string text(begin, lineEnd);
    // Drops bytes equal to the end value that LoadSave_FGetc returns.
    text.erase(std::remove(text.begin(), text.end(), '\xFF'), text.end());
    // Stops on the line end without passing it: after "ab\r\n" the position is 2, and another call
    // there returns an empty text. The caller must step over the line end.
    file->position = static_cast<int32_t>(lineEnd - file->data);
    return text;
}

int32_t LoadSave_FReadReal(LoadSaveFile* file, double* value) {
    if (value) *value = 0;
    if (!file) return 0;
    int32_t start = file->position;
    while (file->position < file->size && IsSpace(file->data[file->position]))
        ++file->position;
    if (file->position < file->size) {
        // The "C" locale keeps the decimal point fixed whatever the process locale is.
        static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
        // The zero byte after the data ends every number.
        auto text = reinterpret_cast<const char*>(file->data + file->position);
        char* end = const_cast<char*>(text);
        double number = c ? strtod_l(text, &end, c) : strtod(text, &end);
        if (value) *value = number;
        file->position += static_cast<int32_t>(end - text);
    }
    // Counts the skipped blanks as well: "  12.5," gives 6 and leaves the position on the comma.
    // Without a number only the blanks count and the value is 0.
    return file->position - start;
}

int32_t LoadSave_FSeek(LoadSaveFile* file, int32_t offset, int32_t origin) {
    if (!file) return 0;
    if (origin == 0) {
        // May go past the end of the data; only negative offsets are raised to 0.
        file->position = std::max(offset, 0);
    } else if (origin == 1) {
        file->position = static_cast<int32_t>(
            std::clamp<int64_t>(int64_t{file->position} + offset, 0, INT32_MAX));
    } else if (origin == 2) {
        // The offset counts back from the end: 4 in a 10-byte file gives 6, and negative offsets
        // count as 0. Any other origin leaves the position alone.
        file->position = file->size - std::min(std::max(offset, 0), file->size);
    }
    return file->position;
}

int32_t LoadSave_FTell(LoadSaveFile* file) {
    return file ? file->position : 0;
}

bool LoadSave_FEof(LoadSaveFile* file) {
    // True as soon as the last byte has been passed, with no failed read needed first.
    return !file || file->position >= file->size;
}

bool LoadSave_FEoln(LoadSaveFile* file) {
    // The end of the data counts as a line end, and this test also keeps the byte access below
    // inside the data.
    if (LoadSave_FEof(file)) return true;
    uint8_t c = file->data[file->position];
    return c == '\r' || c == '\n';
}
