// One worker thread per world file written; its result is taken on the game's thread.
#include "game/saves/save_writer.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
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

// How far the started write has joined its shared texts, for a wait that follows the frames.
std::mutex g_progressLock;
std::condition_variable g_progressChanged;
size_t g_joined = 0;
size_t g_pieces = 0;
bool g_ended = true;

void Progress(size_t joined, bool ended) {
    {
        std::lock_guard<std::mutex> lock(g_progressLock);
        g_joined = joined;
        g_ended = ended;
    }
    g_progressChanged.notify_all();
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

// Pieces joined between two reports of the progress.
constexpr size_t kReportEvery = 64;

bool WriteWhole(const std::string& path, const SaveWriter_Pieces& pieces) {
    std::string text;
    if (!SaveWriter_Join(pieces, text, [](size_t joined) {
            if (joined % kReportEvery == 0) Progress(joined, false);
        }))
        return false;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    return File_WriteAtomic(path.c_str(), text.data(), text.size());
}

} // namespace

bool SaveWriter_Join(const SaveWriter_Pieces& pieces, std::string& text,
                     const std::function<void(size_t joined)>& joined) {
    size_t length = pieces.text.size();
    for (const auto& [at, piece] : pieces.shared)
        length += piece->Length();
    text.clear();
    text.reserve(length);
    size_t from = 0;
    for (size_t k = 0; k < pieces.shared.size(); ++k) {
        const auto& [at, piece] = pieces.shared[k];
        text.append(pieces.text, from, at - from);
        if (!piece->AppendTo(text)) return false;
        from = at;
        if (joined) joined(k + 1);
    }
    text.append(pieces.text, from, std::string::npos);
    return true;
}

bool SaveWriter_Start(const std::string& name, SaveWriter_Pieces pieces) {
    SaveWriter_Wait();
    char path[4096] = {};
    if (LoadSave_MapSavePath(path, sizeof path, name.c_str()) != 0 || !path[0]) return false;
    g_write.ended = false;
    g_pieces = pieces.shared.size();
    Progress(0, false);
    g_write.worker = std::thread([target = std::string(path), pieces = std::move(pieces)] {
        WaitWhileHeld();
        g_write.written = WriteWhole(target, pieces);
#if defined(__GLIBC__)
        // The file's text, freed on this thread, goes back to the system.
        malloc_trim(0);
#endif
        g_write.ended = true;
        Progress(g_pieces, true);
    });
    return true;
}

bool SaveWriter_WaitForPieces(size_t pieces) {
    if (!g_write.worker.joinable()) return true;
    std::unique_lock<std::mutex> lock(g_progressLock);
    const bool whole = pieces >= g_pieces;
    g_progressChanged.wait(lock, [&] { return g_ended || (!whole && g_joined >= pieces); });
    return g_ended && (whole || g_joined < pieces);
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
