// One worker thread per world file written; its result is taken on the game's thread.
#include "game/foundation/save_writer.h"

#include <atomic>
#include <filesystem>
#include <thread>

#include "runner/data/files/atomic_write.h"
#include "runner/data/files/path_map.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

struct CSaveWrite {
    // A run that ends without putting the pair in place still ends the write: the file beside
    // the pair is whole, and the next start drops it with the rest of the save.
    ~CSaveWrite() {
        if (worker.joinable()) worker.join();
    }

    std::thread worker;
    std::atomic<bool> ended{true};
    bool written = true;
};

CSaveWrite g_write;
std::atomic<void (*)()> g_hook{nullptr};

bool WriteWhole(const std::string& path, const SaveWriter_Pieces& pieces) {
    const std::string text = SaveWriter_Join(pieces);
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    return File_WriteAtomic(path.c_str(), text.data(), text.size());
}

} // namespace

std::string SaveWriter_Join(const SaveWriter_Pieces& pieces) {
    size_t length = pieces.text.size();
    for (const auto& [at, piece] : pieces.shared)
        length += piece->Length();
    std::string text;
    text.reserve(length);
    size_t from = 0;
    for (const auto& [at, piece] : pieces.shared) {
        text.append(pieces.text, from, at - from);
        piece->AppendTo(text);
        from = at;
    }
    text.append(pieces.text, from, std::string::npos);
    return text;
}

bool SaveWriter_Start(const std::string& name, SaveWriter_Pieces pieces) {
    SaveWriter_Wait();
    char path[4096] = {};
    if (LoadSave_MapSavePath(path, sizeof path, name.c_str()) != 0 || !path[0]) return false;
    g_write.ended = false;
    g_write.worker = std::thread([target = std::string(path), pieces = std::move(pieces)] {
        if (void (*hook)() = g_hook.load()) hook();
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

void SaveWriter_SetHook(void (*hook)()) {
    g_hook = hook;
}

bool SaveWriter_Wait() {
    if (!g_write.worker.joinable()) return true;
    g_write.worker.join();
    return g_write.written;
}
