// One worker thread per world file written; its result is taken on the game's thread.
#include "game/saves/save_writer.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "runner/data/files/atomic_write.h"
#include "runner/data/files/path_map.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The test build's hold of the writes.
std::mutex g_holdLock;
std::condition_variable g_holdChanged;
bool g_held = false;

void WaitWhileHeld() {
    std::unique_lock<std::mutex> lock(g_holdLock);
    g_holdChanged.wait(lock, [] { return !g_held; });
}

struct CSaveWrite {
    // A run that ends without putting the pair in place still ends the write: the file beside
    // the pair is whole, and the next start drops it with the rest of the save.
    ~CSaveWrite() {
        if (!worker.joinable()) return;
        SaveWriter_Hold(false);
        worker.join();
    }

    std::thread worker;
    std::atomic<bool> ended{true};
    bool written = true;
};

CSaveWrite g_write;

bool WriteWhole(const std::string& path, const SaveWriter_Pieces& pieces) {
    std::string text;
    if (!SaveWriter_Join(pieces, text)) return false;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    return File_WriteAtomic(path.c_str(), text.data(), text.size());
}

} // namespace

bool SaveWriter_Join(const SaveWriter_Pieces& pieces, std::string& text) {
    size_t length = pieces.text.size();
    for (const auto& [at, piece] : pieces.shared)
        length += piece->Length();
    text.clear();
    text.reserve(length);
    size_t from = 0;
    for (const auto& [at, piece] : pieces.shared) {
        text.append(pieces.text, from, at - from);
        if (!piece->AppendTo(text)) return false;
        from = at;
    }
    text.append(pieces.text, from, std::string::npos);
    return true;
}

bool SaveWriter_Start(const std::string& name, SaveWriter_Pieces pieces) {
    SaveWriter_Wait();
    char path[4096] = {};
    if (LoadSave_MapSavePath(path, sizeof path, name.c_str()) != 0 || !path[0]) return false;
    g_write.ended = false;
    g_write.worker = std::thread([target = std::string(path), pieces = std::move(pieces)] {
        WaitWhileHeld();
        g_write.written = WriteWhole(target, pieces);
#if defined(__GLIBC__)
        // The file's text, freed on this thread, goes back to the system.
        malloc_trim(0);
#endif
        g_write.ended = true;
    });
    return true;
}

bool SaveWriter_Pending() {
    return g_write.worker.joinable();
}

bool SaveWriter_Ended() {
    return g_write.ended;
}

void SaveWriter_Hold(bool held) {
    {
        std::lock_guard<std::mutex> lock(g_holdLock);
        g_held = held;
    }
    g_holdChanged.notify_all();
}

bool SaveWriter_Held() {
    std::lock_guard<std::mutex> lock(g_holdLock);
    return g_held && SaveWriter_Pending();
}

bool SaveWriter_Wait() {
    if (!g_write.worker.joinable()) return true;
    // A write waited for cannot stay held.
    SaveWriter_Hold(false);
    g_write.worker.join();
    return g_write.written;
}
