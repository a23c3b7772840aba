// zip_unzip and zip_unzip_async: the archive is read whole, its entries are checked against the
// target folder and written as files of the save area.
#include "runner/data/zip/zip_unzip.h"

#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/core/threads/job_manager.h"
#include "runner/data/async/async_request.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_async.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/data/files/load_save.h"
#include "runner/data/zip/zip_archive.h"
#include "runner/data/zip/zip_file.h"

#include <atomic>
#include <string>
#include <vector>

namespace {

// Unpacks an archive into files, either at once on the calling thread or in steps that share one
// ZipRequest. In the stepped form ArchiveLoaded receives the file, Extract unpacks it on a worker,
// WriteFiles starts the saves on the main thread and FileWritten counts them down; the step that
// finds nothing left to do posts the event and deletes the request. The request passes along as a
// bare pointer, so a step must not touch it once the next one has it. The worker keeps to the
// archive's bytes and the file list, leaving the buffer table to the main thread.
struct ZipRequest {
    // The id of the archive's load, returned to the script and repeated in the event; -1 until the
    // load has started.
    int32_t id = -1;
    std::string archive;
    std::string folder;
    // The buffer the archive file is loaded into, -1 again once it has been dropped.
    int32_t archiveBuffer = -1;
    // The archive buffer's bytes, taken on the main thread for the worker; the buffer's
    // reference keeps them until the worker is done.
    const uint8_t* archiveData = nullptr;
    int32_t archiveSize = 0;
    // Saves still running, plus one share that WriteFiles holds while it is starting them.
    std::atomic<int32_t> pendingWrites{0};
    // 0 until a step fails, then -1; no step sets it back, so one bad file marks the whole
    // request.
    std::atomic<int32_t> status{0};
    // Filled by the worker: where each file goes and its bytes.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    // Made on the main thread for the writes.
    std::vector<int32_t> buffers;
    // Set by Extract when libzip could open the archive. WriteFiles reports the failure otherwise.
    bool opened = false;
};

void PostEnd(ZipRequest* request) {
    int32_t map = DsMap_Create(2, "id", static_cast<double>(request->id), nullptr, "status",
                               static_cast<double>(request->status), nullptr);
    Async_PostEvent(map, ASYNC_EVENT_SAVE_LOAD);
}

void FreeRequest(ZipRequest* request) {
    // ZipFile_DeleteBuffer passes over buffers that are still referenced, so each file's reference
    // must be dropped before this runs.
    for (int32_t buffer : request->buffers)
        ZipFile_DeleteBuffer(buffer);
    delete request;
}

void DropArchiveBuffer(ZipRequest* request) {
    if (IBuffer* buffer = Buffer_Get(request->archiveBuffer)) {
        // The reference goes first, because ZipFile_DeleteBuffer leaves a buffer with a count
        // above 0 in place. From here on archiveData must not be read.
        if (--buffer->refCount < 0)
            RunnerConsole->Output("Decrementing buffer ref count to less than zero\n");
    }
    ZipFile_DeleteBuffer(request->archiveBuffer);
    request->archiveBuffer = -1;
}

int32_t FileWritten(HTTP_REQ_CONTEXT* base, void*, int32_t*) {
    auto* save = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(base);
    AsyncFileEntry* entry = save->entries;
    if (!entry) return 0;
    auto* request = static_cast<ZipRequest*>(entry->userData);
    bool exists = Buffer_Get(entry->buffer) != nullptr;
    if (save->result == 1) {
        if (!exists) {
            RunnerConsole->Output("File %s written, but buffer %d no longer exists\n",
                                  entry->fileName, entry->buffer);
            request->status = -1;
        }
    } else {
        if (exists)
            RunnerConsole->Output("Couldn't write file: %s\n", entry->fileName);
        else
            RunnerConsole->Output("Couldn't write file: %s - buffer %d no longer exists\n",
                                  entry->fileName, entry->buffer);
        request->status = -1;
    }
    // Dropped before the countdown, so that the last callback's FreeRequest finds the buffer
    // unused and can delete it.
    if (IBuffer* buffer = Buffer_Get(entry->buffer)) --buffer->refCount;
    if (--request->pendingWrites == 0) {
        // The event reads the id and status from the request, so it has to be made before the
        // request is freed.
        PostEnd(request);
        FreeRequest(request);
    }
    return 0;
}

// Main thread, after the worker: the archive's buffer goes and each file is saved.
void WriteFiles(void* user) {
    auto* request = static_cast<ZipRequest*>(user);
    DropArchiveBuffer(request);
    if (!request->opened) {
        RunnerConsole->Output("Unable to open %s for decompression\n", request->archive.c_str());
        request->status = -1;
    }
    std::vector<std::pair<std::string, int32_t>> saves;
    for (auto& [path, bytes] : request->files) {
        int32_t buffer = Buffer_CreateFromMemory(bytes.data(), static_cast<int32_t>(bytes.size()),
                                                 BUFFER_FAST, 1, false);
        if (buffer < 0) {
            RunnerConsole->Output("Couldn't allocate buffer for file %s in zip %s\n", path.c_str(),
                                  request->archive.c_str());
            request->status = -1;
            // One file without a buffer does not stop the others; they are still written, and the
            // event reports -1.
            continue;
        }
        // Holds the buffer while its save runs. FileWritten gives the reference up, or the loop
        // below does when the save cannot start.
        ++Buffer_Get(buffer)->refCount;
        request->buffers.push_back(buffer);
        saves.emplace_back(path, buffer);
    }
    request->files.clear();
    // An archive with nothing to write ends here.
    request->pendingWrites = static_cast<int32_t>(saves.size()) + 1;
    // The extra share in the count keeps the request alive while this loop still uses it. With
    // three files the count starts at 4; if one save cannot start it drops to 3, the decrement
    // after the loop makes it 2, and two FileWritten calls bring it to 0. With no files it goes
    // from 1 to 0 right after the loop.
    for (const auto& [path, buffer] : saves) {
        if (BufferAsync_Save(buffer, path.c_str(), 0, -1, FileWritten, request, nullptr, false,
                             "") < 0) {
            --Buffer_Get(buffer)->refCount;
            request->status = -1;
            --request->pendingWrites;
        }
    }
    if (--request->pendingWrites == 0) {
        PostEnd(request);
        FreeRequest(request);
    }
}

// Worker: the entries go into the request's file list; the buffer table is not touched here.
void Extract(void* user) {
    auto* request = static_cast<ZipRequest*>(user);
    int32_t count =
        Zip_ExtractEntries(request->archiveData, request->archiveSize, request->folder.c_str(),
                           [request](const std::string& path, std::vector<uint8_t>& bytes) {
                               // Takes the bytes over without a copy; Zip_ExtractEntries does not
                               // use the vector again after the sink returns.
                               request->files.emplace_back(path, std::move(bytes));
                           });
    request->opened = count >= 0;
    // Once this job is accepted the request belongs to WriteFiles, which may already have deleted
    // it, so the function returns without another look at it.
    if (g_JobManager->AddJob(WriteFiles, request, nullptr, -1, nullptr, 0, true) >= 0) return;
    RunnerConsole->Output("Unable to start job to write files from zip %s\n",
                          request->archive.c_str());
    request->status = -1;
    // With the list emptied, WriteFiles only drops the archive's buffer and ends the request with
    // status -1.
    request->files.clear();
    ZipFile_RunInStage(WriteFiles, request);
}

int32_t ArchiveLoaded(HTTP_REQ_CONTEXT* base, void*, int32_t*) {
    auto* load = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(base);
    AsyncFileEntry* entry = load->entries;
    if (!entry) return 0;
    auto* request = static_cast<ZipRequest*>(entry->userData);
    bool exists = Buffer_Get(entry->buffer) != nullptr;
    if (load->result != 1) {
        RunnerConsole->Output("Couldn't load zip file: %s\n", entry->fileName);
        request->status = -1;
    } else if (!exists) {
        RunnerConsole->Output("Couldn't load zip file: %s, as buffer %d no longer exists\n",
                              entry->fileName, entry->buffer);
        request->status = -1;
    } else {
        IBuffer* archive = Buffer_Get(entry->buffer);
        // Looked up here because the worker may not use the buffer table; the buffer must stay in
        // place until WriteFiles drops it.
        request->archiveData = archive->data;
        request->archiveSize = archive->usedSize;
        if (g_JobManager &&
            g_JobManager->AddJob(Extract, request, nullptr, -1, nullptr, 0, false) >= 0)
            return 0;
    }
    // Reached when no worker took the request, so it ends here: the event first, since it reads
    // the request, then the archive's buffer, which FreeRequest does not cover, and last the
    // request itself.
    PostEnd(request);
    DropArchiveBuffer(request);
    FreeRequest(request);
    return 0;
}

} // namespace

int32_t Command_ZipUnzip(const char* archive, const char* folder) {
    int32_t size = 0;
    uint8_t* bytes = LoadSave_ReadWholeFile(archive, &size);
    // Each file is written as soon as it is unpacked. A failed write is only reported; it neither
    // stops the extraction nor lowers the count.
    int32_t count = bytes ? Zip_ExtractEntries(bytes, size, folder,
                                               [](const std::string& path,
                                                  std::vector<uint8_t>& data) {
                                                   if (!LoadSave_WriteSaveFile(
                                                           path.c_str(), data.data(),
                                                           static_cast<int32_t>(data.size())))
                                                       RunnerConsole->Output(
                                                           "UNZIP: Failed to write compressed "
                                                           "file entry :o\n");
                                               })
                          : -1;
    // Freed only after the extraction, because libzip reads straight from these bytes and not from
    // a copy.
    MM_FREE(bytes);
    if (count < 0) {
        RunnerConsole->Output("Unable to open %s for decompression\n", archive);
        // The script gets 0 in place of the internal -1, the same answer as for an archive without
        // entries.
        return 0;
    }
    return count;
}

int32_t Command_ZipUnzipAsync(const char* archive, const char* folder) {
    if (BufferAsyncGroup_IsOpen()) {
        Error_Report("zip_unzip_async() not supported within "
                     "buffer_async_group_begin()/buffer_async_group_end() block");
        return -1;
    }
    auto* request = new ZipRequest;
    request->archive = archive;
    request->folder = folder;
    request->archiveBuffer = Buffer_Create(0, BUFFER_GROW, 1);
    if (request->archiveBuffer >= 0)
        request->id = BufferAsync_Load(request->archiveBuffer, archive, 0, -1, ArchiveLoaded,
                                       request, nullptr, false, "");
    // One test covers both a buffer that could not be made and a load that did not start, since
    // the id is still below 0 either way. ArchiveLoaded will not run then, so the request is
    // cleaned up here and no event follows.
    if (request->id < 0) {
        ZipFile_DeleteBuffer(request->archiveBuffer);
        delete request;
        return -1;
    }
    return request->id;
}
