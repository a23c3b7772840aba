// Dump_WriteFile: the header, the signal, the faulting address and the return addresses of
// the crashing thread, in one write.
#include "platform/dump/dump.h"

#include <cerrno>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Builds the whole dump in a fixed stack buffer and then writes it out, so nothing is allocated
// while the process is crashing. Put appends raw bytes, and the two integer writers go through it
// to fix the byte order whatever the machine's own. Dump_WriteFile fills the fields in file order
// before it opens the file.
struct DumpImage {
    // Magic 4, four u32 fields 16, address 8 and 64 frames of 8 bytes: 540 in all. Put does not
    // check for room, so a new field must be added to this sum.
    char bytes[4 + 4 * 4 + 8 + 8 * kDumpMaxFrames];
    size_t length = 0;

    void Put(const void* data, size_t size) {
        std::memcpy(bytes + length, data, size);
        length += size;
    }
    void PutU32(uint32_t value) {
        const unsigned char le[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                                     uint8_t(value >> 24)};
        Put(le, 4);
    }
    void PutU64(uint64_t value) {
        // The low half goes first, which keeps the eight bytes little-endian.
        PutU32(uint32_t(value));
        PutU32(uint32_t(value >> 32));
    }
};

} // namespace

int Dump_WriteFile(const char* path, uint32_t kind, int signal, const void* address,
                   bool* failedAtOpen) {
    void* frames[kDumpMaxFrames];
    const int count = backtrace(frames, kDumpMaxFrames);

    DumpImage image;
    image.Put(kDumpMagic, 4);
    image.PutU32(kDumpVersion);
    image.PutU32(kind);
    image.PutU32(uint32_t(signal));
    image.PutU64(uint64_t(reinterpret_cast<uintptr_t>(address)));
    // The count must equal the number of addresses that follow, so a result below zero is stored
    // as 0, and the loop then adds none.
    image.PutU32(uint32_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
        image.PutU64(uint64_t(reinterpret_cast<uintptr_t>(frames[i])));

    *failedAtOpen = false;
    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        *failedAtOpen = true;
        return errno;
    }
    int error = 0;
    size_t done = 0;
    while (done < image.length) {
        const ssize_t written = write(fd, image.bytes + done, image.length - done);
        // An interrupted write has stored nothing, so the same bytes are tried again.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // A write of zero bytes sets no errno; EIO stands in for it and the loop cannot spin.
            error = written < 0 ? errno : EIO;
            break;
        }
        done += size_t(written);
    }
    // An error from close counts only when the writes succeeded, so the first failure is the one
    // returned.
    if (close(fd) != 0 && error == 0) error = errno;
    return error;
}
