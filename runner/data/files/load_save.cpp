// Whole-file helpers over the path mapping.
#include "runner/data/files/load_save.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/data/files/atomic_write.h"
#include "runner/data/files/file_utf8.h"
#include "runner/data/files/path_map.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace {

// Maps a name into the game folder or the save area and then acts on the whole file at that path.
// The named reads end in one common function that opens, checks and loads the file, while writes
// and deletions go to the save area only. An empty mapped path counts as failure. Blocks returned
// by the reads belong to the caller and come from the memory manager.
constexpr size_t kPathCapacity = 2048;

} // namespace

uint8_t* LoadSave_ReadWholeFile(const char* path, int32_t* size) {
    if (!path || !*path) return nullptr;
    // Without O_NONBLOCK, opening a named pipe could wait for a writer before the check below
    // rejects it as not a regular file.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size >= INT32_MAX) {
        close(fd);
        return nullptr;
    }
    auto length = static_cast<size_t>(st.st_size);
    // The extra byte holds the ending zero, so an empty file gives a one-byte block rather than
    // null.
    auto* data = static_cast<uint8_t*>(MM_ALLOC(length + 1, false));
    if (!data) {
        close(fd);
        return nullptr;
    }
    size_t got = 0;
    while (got < length) {
        ssize_t n = read(fd, data + got, length - got);
        // A signal interrupted the read before any data came, so it is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            MM_FREE(data);
            return nullptr;
        }
        // The file became shorter after its size was taken; what was read is kept, and that count
        // is reported.
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    data[got] = 0;
    if (size) *size = static_cast<int32_t>(got);
    return data;
}

bool LoadSave_BundleFileExists(const char* name) {
    char path[kPathCapacity];
    LoadSave_MapBundlePath(path, sizeof path, name);
    return File_ExistsUTF8(path);
}

bool LoadSave_SaveFileExists(const char* name) {
    char path[kPathCapacity];
    LoadSave_MapSavePath(path, sizeof path, name);
    return File_ExistsUTF8(path);
}

uint8_t* LoadSave_ReadBundleFile(const char* name, int32_t* size) {
    char path[kPathCapacity];
    LoadSave_MapBundlePath(path, sizeof path, name);
    return LoadSave_ReadWholeFile(path, size);
}

uint8_t* LoadSave_ReadSaveFile(const char* name, int32_t* size) {
    char path[kPathCapacity];
    LoadSave_MapSavePath(path, sizeof path, name);
    return LoadSave_ReadWholeFile(path, size);
}

uint8_t* LoadSave_ReadAreaFile(const char* name, int32_t* size) {
    // The choice rests on existence alone: a file that is in the save area but fails to load gives
    // null, without trying the game folder.
    return LoadSave_SaveFileExists(name) ? LoadSave_ReadSaveFile(name, size)
                                         : LoadSave_ReadBundleFile(name, size);
}

// Lets unique_ptr return the block to the memory manager it came from instead of using delete.
void LoadSaveFree::operator()(uint8_t* block) const {
    MemoryManager::Free(block);
}

bool LoadSave_WriteSaveFile(const char* name, const void* data, int32_t length) {
    if (length < 0) return false;
    char path[kPathCapacity];
    LoadSave_MapSavePath(path, sizeof path, name);
    if (!path[0]) return false;
    // Must come first, as the write needs its folder to exist.
    File_CreateParentDirectories(path);
    return File_WriteAtomic(path, data, static_cast<size_t>(length));
}

bool LoadSave_DeleteSaveFile(const char* name) {
    char path[kPathCapacity];
    LoadSave_MapSavePath(path, sizeof path, name);
    return path[0] && unlink(path) == 0;
}
