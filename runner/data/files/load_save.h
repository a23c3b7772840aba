// Whole-file helpers: each maps a file name from a script into its area and reads, writes,
// tests or deletes the whole file; and the plain whole-file read.
#pragma once

#include <cstdint>
#include <memory>

// The name, mapped into the game folder, names a readable file.
bool LoadSave_BundleFileExists(const char* name);
// The name, mapped into the save area, names a readable file.
bool LoadSave_SaveFileExists(const char* name);
// The whole file from the game folder, or null; see LoadSave_ReadWholeFile.
uint8_t* LoadSave_ReadBundleFile(const char* name, int32_t* size);
// The whole file from the save area, or null; see LoadSave_ReadWholeFile.
uint8_t* LoadSave_ReadSaveFile(const char* name, int32_t* size);
// The whole file from the save area, else from the game folder; null when in neither.
uint8_t* LoadSave_ReadAreaFile(const char* name, int32_t* size);

// Owns a block the reads return.
struct LoadSaveFree {
    void operator()(uint8_t* block) const;
};
using LoadSaveBytes = std::unique_ptr<uint8_t, LoadSaveFree>;

// Writes the bytes as the whole file in the save area, creating its folders; the old file is
// replaced only once the new one is complete.
bool LoadSave_WriteSaveFile(const char* name, const void* data, int32_t length);
// Deletes the file from the save area.
bool LoadSave_DeleteSaveFile(const char* name);

// Reads a regular file whole into a new block (MemoryManager) with a zero byte after the data;
// the size goes to *size when given. Null when the file cannot be read or is 2 GB or larger.
uint8_t* LoadSave_ReadWholeFile(const char* path, int32_t* size);

// Called on the worker thread once a bundle file was read: its data (the callee's, from the
// memory manager) and size, or null and 0 when it could not be read.
using LoadSaveReadCallback = void (*)(uint8_t* data, int32_t size, void* argument);
// Starts a job that reads the file from the game folder and then calls the callback; false
// when nothing was started (no name, no callback, no job manager, or the job was refused).
bool LoadSave_ReadBundleFileAsync(const char* name, LoadSaveReadCallback callback,
                                  void* argument);
