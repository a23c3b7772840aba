// Buffered file access: a file read whole at open, worked on in memory and written whole at
// close. Paths are mapped by the caller.
#pragma once

#include <cstdint>
#include <string>

// An open file: its bytes, the read/write position, the bytes to write and the write name.
struct LoadSaveFile;

// Opens by the letters of the mode, wherever they stand: 'r' and 'a' read the file (game
// folder first, then save area), 'w', 'a' and '+' write it at close, 'a' starts at the end,
// 't' skips a UTF-8 byte-order mark when reading. Null when nothing was read and the mode
// does not write.
LoadSaveFile* LoadSave_FOpen(const char* path, const char* mode);
// A read-only file over a copy of the bytes, never written; no byte-order mark is skipped.
LoadSaveFile* LoadSave_FOpenMemory(const void* bytes, int32_t size);
// Writes the file when it was opened for writing and frees it; true only when it was written.
bool LoadSave_FClose(LoadSaveFile* file);
// Copies up to elementSize * count bytes from the position; answers the bytes copied.
int32_t LoadSave_FRead(void* destination, int32_t elementSize, int32_t count, LoadSaveFile* file);
// Writes elementSize * count bytes at the position, growing the file; answers the bytes written.
int32_t LoadSave_FWrite(const void* source, int32_t elementSize, int32_t count, LoadSaveFile* file);
// Writes the text with each LF that does not follow a CR as CR LF; answers the bytes written.
int32_t LoadSave_FWriteText(LoadSaveFile* file, const char* text);
// The byte at the position, or 0xFF at or past the end; the position advances by 1 either way.
int32_t LoadSave_FGetc(LoadSaveFile* file);
// The bytes from the position up to the next CR or LF or the end, 0xFF bytes left out; the
// position stops at the line break. At or past the end nothing is read and the position advances
// by 1, as LoadSave_FGetc's does.
std::string LoadSave_FReadLine(LoadSaveFile* file);
// Skips white space and reads the longest number there (0 when none); answers the bytes the
// position moved.
int32_t LoadSave_FReadReal(LoadSaveFile* file, double* value);
// Origin 0 from the start, 1 from the position, 2 back from the end; answers the position.
int32_t LoadSave_FSeek(LoadSaveFile* file, int32_t offset, int32_t origin);
int32_t LoadSave_FTell(LoadSaveFile* file);
// The position is at or past the end.
bool LoadSave_FEof(LoadSaveFile* file);
// At the end, or at a CR or LF; the position does not move.
bool LoadSave_FEoln(LoadSaveFile* file);
