// Extraction of zip archives into folders of the save area, at once or in the background.
#pragma once

#include <cstdint>

// Extracts every entry of the archive file into the folder (both paths already mapped); the
// number of entries in the archive, 0 when it cannot be opened.
int32_t Command_ZipUnzip(const char* archive, const char* folder);
// Loads the archive in the asynchronous stage, extracts it on a worker and writes the files in
// the stage; one Save-Load event {"id", "status"} reports the end. The id, or -1.
int32_t Command_ZipUnzipAsync(const char* archive, const char* folder);
