// Zip archives in memory through libzip: extraction of an archive held in bytes into files
// below a folder, and the making of an archive from named byte blocks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class IBuffer;

// An entry larger than this, or one that would take an archive's extracted bytes past the
// archive bound, is not extracted.
constexpr int64_t ZIP_ENTRY_LIMIT = int64_t{256} << 20;
constexpr int64_t ZIP_ARCHIVE_LIMIT = int64_t{1} << 30;

// True when the joined path stays inside the folder: it starts with the folder (any letter
// case) and a separator, and no part of the rest climbs with "..". An entry name that is
// absolute is refused too.
bool Zip_IsPathInside(const char* folder, const char* path);

// Called for each accepted entry of size above 0 with its path and its bytes.
using ZipSink = std::function<void(const std::string& path, std::vector<uint8_t>& bytes)>;

// Opens the archive in the bytes and hands every entry that may be extracted into the folder to
// the sink, writing the console lines of refused and unreadable entries. Answers the number of
// entries in the archive (skipped ones included), or -1 when it cannot be opened.
int32_t Zip_ExtractEntries(const uint8_t* bytes, int64_t size, const char* folder,
                           const ZipSink& sink);

// One file of an archive being made: its name in the archive and its bytes (not owned).
struct ZipSource {
    const char* name;
    const uint8_t* bytes;
    int64_t size;
};

// Results of Zip_Build.
enum ZipBuildResult { ZIP_BUILT, ZIP_NOT_STARTED, ZIP_NOT_FINISHED };

// Makes an archive of the sources (raw deflate at level 9, stamped with the current time) and
// appends its bytes to the output buffer. A source whose name is refused by libzip is left out.
ZipBuildResult Zip_Build(const std::vector<ZipSource>& sources, IBuffer* output);
