// Extraction and making of zip archives in memory with libzip.
#include "runner/data/zip/zip_archive.h"

#include "runner/core/system/console.h"
#include "runner/data/buffers/buffer.h"

#include <zip.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Converts between zip archives and blocks of memory through libzip. Extraction walks the entries
// by index, joins each name to the target folder, applies the path check and the size bounds, and
// hands the unpacked bytes to a sink, so writing files is left to the caller. Building runs the
// other way: the sources are registered with an archive opened over a memory source, zip_close
// does the compressing, and the finished bytes are copied from that source into the output buffer.
// Neither direction keeps state between calls.
bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// Whether any part between separators of the text is "..".
bool HasParentPart(const char* text) {
    const char* start = text;
    for (const char* p = text;; ++p) {
        // The terminating zero ends a part just as a separator does, so the last part is tested
        // too: "a/.." is caught at its end. Only a part of exactly two dots counts, so "a..b" and
        // "..." pass.
        if (*p == 0 || IsSeparator(*p)) {
            if (p - start == 2 && start[0] == '.' && start[1] == '.') return true;
            if (*p == 0) return false;
            start = p + 1;
        }
    }
}

// Reads the whole entry (its stated size) into the bytes; false on a read error, which covers a
// checksum that does not match and data running past the stated size.
bool ReadEntry(zip_t* archive, zip_uint64_t index, zip_uint64_t size, std::vector<uint8_t>* bytes) {
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file) return false;
    bytes->resize(static_cast<size_t>(size));
    zip_uint64_t done = 0;
    bool ok = true;
    while (done < size) {
        zip_int64_t got = zip_fread(file, bytes->data() + done, size - done);
        if (got < 0) {
            ok = false;
            break;
        }
        // A read of 0 means the data ended before the stated size. That is not a failure here: the
        // resize at the end cuts the vector to the bytes that arrived.
        if (got == 0) break;
        if (static_cast<zip_uint64_t>(got) < size - done) std::printf("read underflow detected\n");
        done += static_cast<zip_uint64_t>(got);
    }
    // Reading on to the end makes libzip check the entry's checksum.
    uint8_t probe;
    if (ok && zip_fread(file, &probe, 1) != 0) ok = false;
    zip_fclose(file);
    bytes->resize(static_cast<size_t>(done));
    return ok;
}

} // namespace

bool Zip_IsPathInside(const char* folder, const char* path) {
    size_t length = std::strlen(folder);
    // The length test comes first so that path[length] is a character of the path. Asking for a
    // separator there keeps folder "/save" from accepting "/saved/a".
    if (std::strlen(path) <= length || !IsSeparator(path[length])) return false;
    for (size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(folder[i])) !=
            std::tolower(static_cast<unsigned char>(path[i])))
            return false;
    }
    const char* rest = path + length;
    // An entry named "/etc/x" joins to "folder//etc/x"; the second separator in a row gives the
    // absolute name away.
    if (IsSeparator(rest[1])) return false;
    return !HasParentPart(rest + 1);
}

int32_t Zip_ExtractEntries(const uint8_t* bytes, int64_t size, const char* folder,
                           const ZipSink& sink) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes, static_cast<zip_uint64_t>(size), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        // libzip takes over the source only when the open succeeds, so after a failed open it
        // still has to be freed here.
        if (source) zip_source_free(source);
        return -1;
    }
    zip_int64_t count = zip_get_num_entries(archive, 0);
    int64_t extracted = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        char path[1024];
        std::snprintf(path, sizeof path, "%s/%s", folder, name ? name : "");
        if (!name || !Zip_IsPathInside(folder, path)) {
            RunnerConsole->Output("UNZIP: Suspicious zip entry file will be ignored: %s\n", path);
            continue;
        }
        zip_stat_t stat;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_SIZE)) {
            RunnerConsole->Output("UNZIP: Failed to write compressed file entry :o\n");
            continue;
        }
        if (stat.size == 0) continue;
        // The entry bound is tested first, so a size that reaches the signed addition is at most
        // 256 MiB. With 900 MiB already extracted, a 200 MiB entry is skipped because 1100 exceeds
        // 1024, yet a later 100 MiB entry is still taken.
        if (stat.size > static_cast<zip_uint64_t>(ZIP_ENTRY_LIMIT) ||
            extracted + static_cast<int64_t>(stat.size) > ZIP_ARCHIVE_LIMIT) {
            RunnerConsole->Output("UNZIP: Zip entry too large will be ignored: %s\n", path);
            continue;
        }
        std::vector<uint8_t> data;
        if (!ReadEntry(archive, static_cast<zip_uint64_t>(i), stat.size, &data)) {
            RunnerConsole->Output("UNZIP: Failed to write compressed file entry :o\n");
            continue;
        }
        // Counted before the sink runs, because the sink gets the vector by reference and may move
        // its contents out.
        extracted += static_cast<int64_t>(data.size());
        sink(path, data);
    }
    zip_discard(archive);
    return static_cast<int32_t>(count);
}

ZipBuildResult Zip_Build(const std::vector<ZipSource>& sources, IBuffer* output) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = target ? zip_open_from_source(target, ZIP_TRUNCATE, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        if (target) zip_source_free(target);
        return ZIP_NOT_STARTED;
    }
    // The archive's bytes stay in the target source after the archive is closed.
    zip_source_keep(target);
    // Adding a source only records where its bytes are; they are read during zip_close, so the
    // caller's blocks must stay valid until then.
    for (const ZipSource& entry : sources) {
        zip_source_t* data =
            zip_source_buffer(archive, entry.bytes, static_cast<zip_uint64_t>(entry.size), 0);
        if (!data) continue;
        zip_int64_t index = zip_file_add(archive, entry.name, data, ZIP_FL_ENC_UTF_8);
        // A refused entry leaves its source with the caller, hence the free. A name already in the
        // archive is refused as well, since no overwrite flag is given: of two equal names the
        // first stays.
        if (index < 0) {
            zip_source_free(data);
            continue;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    }
    if (zip_close(archive) != 0) {
        // A failed close leaves the archive open, so it is discarded, and then the extra reference
        // taken on the target is given up.
        zip_discard(archive);
        zip_source_free(target);
        return ZIP_NOT_FINISHED;
    }
    ZipBuildResult result = ZIP_NOT_FINISHED;
    if (zip_source_open(target) == 0) {
        result = ZIP_BUILT;
        zip_stat_t stat;
        zip_stat_init(&stat);
        // Makes room in one step for a growing buffer: at position 100, an archive of 5000 bytes
        // resizes it to 5100. The sum is formed in 64 bits and bounded first, so the cast to 32
        // bits cannot overflow. The copy below runs whether or not this resize happened.
        if (zip_source_stat(target, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
            int64_t{output->position} + static_cast<int64_t>(stat.size) < INT32_MAX - 1024 &&
            output->type == BUFFER_GROW)
            output->Resize(output->position + static_cast<int32_t>(stat.size));
        uint8_t chunk[8192];
        zip_int64_t got;
        while ((got = zip_source_read(target, chunk, sizeof chunk)) > 0) {
            // A short write fails the build. It leaves got above 0, so the read error test after
            // the loop does not fire for it.
            if (output->WriteBytes(chunk, 1, static_cast<int32_t>(got)) != got) {
                result = ZIP_NOT_FINISHED;
                break;
            }
        }
        if (got < 0) result = ZIP_NOT_FINISHED;
        zip_source_close(target);
    }
    zip_source_free(target);
    return result;
}
