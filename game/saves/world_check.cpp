// One world file's check: the worker reads the whole file and scans it for where its head and
// records lie and which of its strings may be special texts; once the game's thread has decoded
// those, the worker reads each record alone into a tree, checks it and fills its cell.
#include "game/saves/world_check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <utility>

#include "game/link/game_script.h"
#include "game/saves/checked_cell.h"
#include "game/saves/json_tree.h"
#include "game/saves/save_check.h"
#include "game/saves/save_files.h"
#include "runner/core/threads/game_clock.h"
#include "runner/data/files/path_map.h"

GAME_BUILTIN_VAR(current_time)

namespace {

// Records a frame of a check while the clock follows the frames, checked, and scanned before
// that (a record is scanned in about half the time it is checked): some tens of milliseconds of
// the worker's work, less than a frame takes to draw on a slow renderer.
constexpr size_t kCheckedAFrame = 256;
constexpr size_t kScannedAFrame = 512;

std::atomic<void (*)(size_t)> g_recordHook{nullptr};

// The readable path of a file the game wrote, or of one shipped with it.
std::string ReadablePath(const std::string& name) {
    char path[4096] = {};
    if (LoadSave_MapSavePath(path, sizeof path, name.c_str()) == 0 && path[0] &&
        std::filesystem::exists(path))
        return path;
    path[0] = 0;
    LoadSave_MapBundlePath(path, sizeof path, name.c_str());
    return path;
}

// The file's whole text, or the problem of reading it.
std::string ReadText(const std::string& path, std::string& problem) {
    std::string text;
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) {
        problem = "it cannot be opened";
        return text;
    }
    in.seekg(0, std::ios::end);
    text.resize(size_t(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(text.data(), std::streamsize(text.size()));
    if (text.empty()) problem = "it is empty";
    return text;
}

} // namespace

CWorldCheck::~CWorldCheck() {
    Drop();
}

void CWorldCheck::SetRecordHook(void (*hook)(size_t record)) {
    g_recordHook = hook;
}

void CWorldCheck::Join() {
    if (m_worker.joinable()) m_worker.join();
}

void CWorldCheck::Start(const std::string& name, bool keep) {
    Drop();
    m_name = name;
    m_keep = keep;
    m_stage = READING;
    m_facts = SaveFacts_Grid();
    const std::string path = ReadablePath(name);
    m_worker = std::thread([this, path] { Read(path); });
}

void CWorldCheck::Ended(const std::string& problem, size_t at) {
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_ended = true;
        m_found = problem;
        m_foundAt = at;
    }
    m_told.notify_all();
}

void CWorldCheck::Told(size_t done) {
    bool wanted = false;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_done = done;
        wanted = m_done == m_wanted;
    }
    if (wanted) m_told.notify_all();
}

void CWorldCheck::Read(const std::string& path) {
    CRead& read = m_read;
    std::string problem;
    read.text = ReadText(path, problem);
    if (!problem.empty()) {
        Ended(problem, 0);
        return;
    }
    // The strings that may be special texts are decoded record by record, as they are found.
    size_t gathered = 0;
    std::string text;
    const auto gather = [&](const CWorldSpans& found) {
        for (; gathered < found.specials.size(); ++gathered) {
            const CTextSpan span = found.specials[gathered];
            const std::string_view quoted = std::string_view(read.text).substr(span.at, span.length);
            if (JsonTree_DecodeString(quoted, text)) read.texts.Add(quoted, text);
        }
    };
    size_t scanned = 0;
    read.spans = WorldFile_Scan(read.text, m_facts.countX, m_facts.countY,
                                [&](const CWorldSpans& found, size_t records) {
                                    gather(found);
                                    Told(scanned = records);
                                    return !m_stop;
                                });
    gather(read.spans);
    std::vector<CTextSpan>().swap(read.spans.specials);
    if (!read.spans.read) std::string().swap(read.text);
    // A text that cannot be read is told where the scan stopped.
    Ended(read.spans.read ? "" : "it is not JSON", scanned);
}

bool CWorldCheck::CheckHead(std::string& problem) {
    const std::string& text = m_read.text;
    const CTextSpan chunks = m_read.spans.chunks;
    // The file's struct with its chunks left out.
    const std::string head =
        chunks.length == 0
            ? std::string()
            : text.substr(0, chunks.at) + "[]" + text.substr(chunks.at + chunks.length);
    CJsonTree tree;
    if (!tree.Read(chunks.length == 0 ? std::string_view(text) : std::string_view(head))) {
        problem = "it is not JSON";
        return false;
    }
    const CSaveSource source{tree, m_read.texts, m_facts};
    if (!SaveCheck_WorldHead(source, *tree.Root(), problem)) return false;
    if (!m_read.spans.shaped) {
        problem = "\"chunks\" has the wrong size";
        return false;
    }
    if (!m_keep) return true;
    const CSaveValue data = source.Value(tree.Root());
    m_world = std::make_unique<CCheckedWorld>();
    m_world->seed = source.Member(data, "seed").Real();
    m_world->time = source.Member(data, "time").Real();
    m_world->countX = m_facts.countX;
    m_world->countY = m_facts.countY;
    m_world->cells.resize(m_read.spans.records.size());
    return true;
}

void CWorldCheck::Check() {
    std::string problem;
    const size_t at = CheckRecords(problem);
    // The text is no longer read: its room is handed back here rather than on the game's thread.
    std::string().swap(m_read.text);
    Ended(problem, at);
}

size_t CWorldCheck::CheckRecords(std::string& problem) {
    if (!CheckHead(problem)) return 0;
    const std::vector<CTextSpan>& records = m_read.spans.records;
    CJsonTree tree;
    const CSaveSource source{tree, m_read.texts, m_facts};
    for (size_t cell = 0; cell < records.size() && !m_stop; ++cell) {
        const CTextSpan span = records[cell];
        if (!tree.Read(std::string_view(m_read.text).substr(span.at, span.length))) {
            problem = "it is not JSON";
            return cell;
        }
        if (!SaveCheck_Chunk(source, *tree.Root(), problem)) return cell;
        if (m_world) m_world->cells[cell] = CheckedCell_OfRecord(source, *tree.Root());
        Told(cell + 1);
        if (const auto hook = g_recordHook.load()) hook(cell);
    }
    return records.size();
}

void CWorldCheck::DropRead() {
    // A string assigned an empty one keeps its room: the text's is handed back by a swap.
    std::string().swap(m_read.text);
    m_read = CRead();
}

bool CWorldCheck::Fail(VVObjectBase* self, const std::string& problem) {
    m_problem = problem;
    m_stage = DONE;
    SaveFile_Refuse(self, m_name, problem);
    DropRead();
    m_world.reset();
    return true;
}

bool CWorldCheck::FrameTells() {
    // The part's first frame waits for nothing and tells nothing; each later one passes a fixed
    // count of records more.
    const size_t threshold =
        m_frames++ * (m_stage == READING ? kScannedAFrame : kCheckedAFrame);
    std::unique_lock<std::mutex> lock(m_lock);
    m_wanted = threshold;
    m_told.wait(lock, [&] { return m_ended || m_done >= threshold; });
    return m_ended && (m_found.empty() ? m_done : m_foundAt) < threshold;
}

bool CWorldCheck::Conclude(VVObjectBase* self) {
    Join();
    if (!m_found.empty()) return Fail(self, m_found);
    m_stage = DONE;
    DropRead();
    return true;
}

bool CWorldCheck::Step(VVObjectBase* self, double until) {
    if (m_stage == IDLE || m_stage == DONE) return true;
    if (GameClock_FollowsFrames()) {
        if (!FrameTells()) return false;
    } else {
        const std::lock_guard<std::mutex> lock(m_lock);
        if (!m_ended) return false;
    }
    if (m_stage == CHECKING) return Conclude(self);
    // The read ended: its special texts are decoded in a step of their own.
    if (!GameClock_FollowsFrames() && Game_GetBuiltin(self, v_current_time).Real() >= until)
        return false;
    return Resolve(self);
}

bool CWorldCheck::Resolve(VVObjectBase* self) {
    Join();
    if (!m_found.empty()) return Fail(self, m_found);
    m_facts = SaveFacts_Take(self);
    std::string problem;
    if (!m_read.texts.Resolve(self, problem)) return Fail(self, problem);
    // This step is the first frame of the records' check.
    m_stage = CHECKING;
    m_ended = false;
    m_done = 0;
    m_wanted = 0;
    m_frames = 1;
    m_worker = std::thread([this] { Check(); });
    return false;
}

void CWorldCheck::Finish(VVObjectBase* self) {
    while (m_stage == READING || m_stage == CHECKING) {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_told.wait(lock, [&] { return m_ended; });
        }
        if (m_stage == READING)
            Resolve(self);
        else
            Conclude(self);
    }
}

std::unique_ptr<CCheckedWorld> CWorldCheck::TakeWorld() {
    if (!Whole()) return nullptr;
    return std::move(m_world);
}

void CWorldCheck::Drop() {
    m_stop = true;
    Join();
    m_stop = false;
    m_stage = IDLE;
    m_problem.clear();
    DropRead();
    m_world.reset();
    m_ended = false;
    m_done = 0;
    m_wanted = 0;
    m_found.clear();
    m_frames = 0;
}

