// The -record and -playback frame file: one raw InputRecordFrame of the frame-level input
// state per frame.
#pragma once

#include <cstdint>
#include <vector>

// Bytes of one frame record.
constexpr int32_t INPUT_RECORD_FRAME_SIZE = 5146;

// Opens the file named by -record or -playback (playback wins and turns recording off); a file
// already open is kept until IO_CloseRecordFile. The file is unbuffered.
void IO_OpenRecordFile();
void IO_CloseRecordFile();
// True while -playback is on, whether or not its file opened.
bool IO_PlaybackFileOn();
// Reads the next whole record into the frame level; a record cut short is not applied.
void IO_PlaybackFileRead();
// Writes the frame level as one record and flushes, while -record has its file open.
void IO_RecordFileWrite();
// The frame level as one record, and a record read back into it.
std::vector<uint8_t> IO_EncodeRecordFrame();
void IO_DecodeRecordFrame(const uint8_t* record);
