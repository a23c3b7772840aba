// One world file's check: the worker reads the whole file and scans it for where its head and
// records lie and which of its strings may be special texts; once the game's thread has decoded
// those, the worker reads each record alone into a tree, checks it and fills its cell.
#include "game/saves/world_check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string_view>
#include <utility>

#include "game/link/game_script.h"
#include "game/saves/checked_cell.h"
#include "game/saves/json_tree.h"
#include "game/saves/save_check.h"
#include "game/saves/save_files.h"
#include "runner/code/errors/script_exception.h"
#include "runner/core/threads/game_clock.h"
#include "runner/data/files/path_map.h"

GAME_BUILTIN_VAR(current_time)
GAME_FUNCTION(json_parse)

namespace {

// Records a frame of a check while the clock follows the frames: about 10 ms of the worker's
// work.
constexpr size_t kRecordsAFrame = 256;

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

void CWorldCheck::Read(const std::string& path) {
    CRead& read = m_read;
    read.text = ReadText(path, read.problem);
    if (read.problem.empty() && !m_stop) {
        read.spans = WorldFile_Scan(read.text, m_facts.countX, m_facts.countY);
        std::string text;
        for (const CTextSpan& span : read.spans.specials) {
            const std::string_view quoted = std::string_view(read.text).substr(span.at, span.length);
            if (JsonTree_DecodeString(quoted, text)) read.texts.Add(quoted, text);
        }
        read.spans.specials = {};
    }
    Ended(read.problem, 0);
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
    if (!CheckHead(problem)) {
        Ended(problem, 0);
        return;
    }
    const std::vector<CTextSpan>& records = m_read.spans.records;
    CJsonTree tree;
    const CSaveSource source{tree, m_read.texts, m_facts};
    for (size_t cell = 0; cell < records.size() && !m_stop; ++cell) {
        const CTextSpan span = records[cell];
        if (!tree.Read(std::string_view(m_read.text).substr(span.at, span.length))) {
            Ended("it is not JSON", cell);
            return;
        }
        if (!SaveCheck_Chunk(source, *tree.Root(), problem)) {
            Ended(problem, cell);
            return;
        }
        if (m_world) m_world->cells[cell] = CheckedCell_OfRecord(source, *tree.Root());
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_done = cell + 1;
        }
        m_told.notify_all();
        if (const auto hook = g_recordHook.load()) hook(cell);
    }
    Ended("", records.size());
}

bool CWorldCheck::Fail(VVObjectBase* self, const std::string& problem) {
    m_problem = problem;
    m_stage = DONE;
    SaveFile_Refuse(self, m_name, problem);
    m_read = CRead();
    m_world.reset();
    return true;
}

bool CWorldCheck::FrameTells() {
    const size_t threshold = ++m_frames * kRecordsAFrame;
    std::unique_lock<std::mutex> lock(m_lock);
    m_told.wait(lock, [&] { return m_ended || m_done >= threshold; });
    if (!m_ended) return false;
    return m_found.empty() ? m_read.spans.records.size() <= threshold : m_foundAt < threshold;
}

bool CWorldCheck::Conclude(VVObjectBase* self) {
    Join();
    if (!m_found.empty()) return Fail(self, m_found);
    m_stage = DONE;
    m_read = CRead();
    return true;
}

bool CWorldCheck::Step(VVObjectBase* self, double until) {
    if (m_stage == IDLE || m_stage == DONE) return true;
    const bool frames = GameClock_FollowsFrames();
    const auto ended = [&] {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_ended;
    };
    if (m_stage == READING) {
        if (!frames && (!ended() || Game_GetBuiltin(self, v_current_time).Real() >= until))
            return false;
        Join();
        if (!m_read.problem.empty()) return Fail(self, m_read.problem);
        if (!m_read.spans.read) return Fail(self, "it is not JSON");
        m_facts = SaveFacts_Take(self);
        std::string problem;
        if (!m_read.texts.Resolve(self, problem)) return Fail(self, problem);
        m_stage = CHECKING;
        m_ended = false;
        m_frames = 0;
        m_worker = std::thread([this] { Check(); });
        return false;
    }
    if (frames ? !FrameTells() : !ended()) return false;
    return Conclude(self);
}

void CWorldCheck::Finish(VVObjectBase* self) {
    if (m_stage == READING) {
        Join();
        Step(self, std::numeric_limits<double>::infinity());
    }
    if (m_stage != CHECKING) return;
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_told.wait(lock, [&] { return m_ended; });
    }
    Conclude(self);
}

void CWorldCheck::Keep() {
    if (!Whole() || !m_world) return;
    SaveFile_KeepWorld(m_name, std::move(m_world));
}

void CWorldCheck::Drop() {
    m_stop = true;
    Join();
    m_stop = false;
    m_stage = IDLE;
    m_problem.clear();
    m_read = CRead();
    m_world.reset();
    m_ended = false;
    m_done = 0;
    m_found.clear();
    m_frames = 0;
}

CValue SaveFile_ReadWorld(VVObjectBase* self, const std::string& name) {
    // One world file is checked at a time: a road into a world still waiting for its check goes
    // first.
    SaveFile_FinishEntry(self);
    CWorldCheck check;
    check.Start(name, false);
    check.Finish(self);
    if (!check.Whole()) return CValue();
    std::string problem;
    const std::string text = ReadText(ReadablePath(name), problem);
    // The JSON reader's error is thrown as a script exception.
    try {
        return Game_Call(self, f_json_parse, text);
    } catch (const VVLFCException&) {
        return CValue();
    }
}
