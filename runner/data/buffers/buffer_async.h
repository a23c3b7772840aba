// Asynchronous buffer saves and loads: requests of one or more files, done in the frame's
// asynchronous stage and answered by a Save-Load event; named groups of them.
#pragma once

#include "runner/data/async/async_request.h"

#include <cstdint>

struct RValue;

// One file of a request.
struct AsyncFileEntry {
    AsyncFileEntry* next;
    // Buffer table index.
    int32_t buffer;
    // Owned copy of the name the script gave.
    char* fileName;
    // Saves: a copy of the bytes to write, taken when the request was made; loads: null.
    uint8_t* data;
    // Saves: byte count of the data; loads: bytes to load, -1 for all.
    int32_t size;
    // Saves: the source offset used; loads: the destination offset.
    int32_t offset;
    void* userData;
};

struct ASYNC_SAVE_LOAD_REQ_CONTEXT : HTTP_REQ_CONTEXT {
    ASYNC_SAVE_LOAD_REQ_CONTEXT(AsyncFileEntry* fileEntries, const char* requestName, bool save,
                                bool groupEnd, RequestProcess result, void* options);
    // Frees every entry and the name.
    ~ASYNC_SAVE_LOAD_REQ_CONTEXT() override;

    AsyncFileEntry* entries;
    // "default" for single requests, "" for zip work.
    char* name;
    bool isSave;
    // 1 until any file of the request fails, then 0.
    int32_t result = 1;
    int32_t error = 0;
    bool fromGroupEnd;
    // The name is missing or empty: files use plain paths.
    bool noFolder;
    void* saveOptions;
};

// A request that writes count bytes (-1: the rest) of the buffer's used bytes from the offset.
// Groupable calls wait in the open group (answering -1). The request id, or -1.
int32_t BufferAsync_Save(int32_t buffer, const char* fileName, int32_t offset, int32_t count,
                         RequestProcess result, void* userData, void* saveOptions, bool groupable,
                         const char* requestName);
// A request that reads the file into the buffer at the offset (count -1: all); the buffer keeps
// one more reference until the result.
int32_t BufferAsync_Load(int32_t buffer, const char* fileName, int32_t offset, int32_t count,
                         RequestProcess result, void* userData, void* saveOptions, bool groupable,
                         const char* requestName);
// Makes the request from the entries (taking them); the id, or -1 for a refused load group.
int32_t AsyncSaveLoad_Start(bool isSave, AsyncFileEntry* entries, const char* requestName,
                            bool fromGroupEnd, RequestProcess result, void* saveOptions,
                            bool clearPending);
// The poll callback: reads or writes every file at once and completes the request.
void AsyncSaveLoad_Process(HTTP_REQ_CONTEXT* request);
// The default result callback: drops load references and answers the Save-Load event with
// {"id", "status", "error"}.
int32_t AsyncSaveLoad_Result(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapIndex);

bool BufferAsyncGroup_IsOpen();
// buffer_async_group_begin, buffer_async_group_end and buffer_async_group_option.
void BufferAsyncGroup_Begin(const char* name);
int32_t BufferAsyncGroup_End();
// The option's value arrives as the script gave it; answers 1 or 0.
int32_t BufferAsyncGroup_Option(const char* option, RValue* args, int32_t valuePosition);
