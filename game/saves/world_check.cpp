// One world file's check, a slice at a time: the worker reads the whole file and scans it for
// where its head and records lie; each record is then parsed and checked alone.
#include "game/saves/world_check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <utility>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "runner/code/errors/script_exception.h"
#include "runner/core/threads/game_clock.h"
#include "runner/data/files/path_map.h"

GAME_BUILTIN_VAR(current_time)
GAME_VAR(checking_world)
GAME_VAR(chunks)
GAME_FUNCTION(json_parse)
GAME_FUNCTION(array_create)
GAME_FUNCTION(array_set)

namespace {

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

// The parsed text, or undefined when it is no JSON.
CValue Parse(VVObjectBase* self, const std::string& text) {
    try {
        return Game_Call(self, f_json_parse, text);
    } catch (const VVLFCException&) {
        return CValue();
    }
}

} // namespace

CWorldCheck::~CWorldCheck() {
    Join();
}

void CWorldCheck::Join() {
    if (m_worker.joinable()) m_worker.join();
}

void CWorldCheck::Start(const std::string& name, bool keep) {
    Drop();
    m_name = name;
    m_keep = keep;
    m_stage = READING;
    SaveFile_GridSize(m_countX, m_countY);
    const std::string path = ReadablePath(name);
    m_ended = false;
    m_worker = std::thread([this, path] {
        CRead& read = m_read;
        std::ifstream in(path, std::ios::binary);
        if (path.empty() || !in) {
            read.problem = "it cannot be opened";
        } else {
            in.seekg(0, std::ios::end);
            read.text.resize(size_t(std::max<std::streamoff>(in.tellg(), 0)));
            in.seekg(0);
            in.read(read.text.data(), std::streamsize(read.text.size()));
            if (read.text.empty()) read.problem = "it is empty";
            read.references = SaveFile_References(read.text);
            read.spans = WorldFile_Scan(read.text, m_countX, m_countY);
        }
        m_ended = true;
    });
}

bool CWorldCheck::Fail(VVObjectBase* self, const std::string& problem) {
    m_problem = problem;
    m_stage = DONE;
    SaveFile_Refuse(self, m_name, problem);
    Game_SetGlobal(v_checking_world, CValue());
    m_read = CRead();
    return true;
}

// The file's struct with its chunks left out, checked, then the grid its records go into.
bool CWorldCheck::Head(VVObjectBase* self) {
    const std::string& text = m_read.text;
    const CTextSpan chunks = m_read.spans.chunks;
    const CValue head =
        chunks.length == 0
            ? Parse(self, text)
            : Parse(self, text.substr(0, chunks.at) + "[]" + text.substr(chunks.at + chunks.length));
    std::string problem;
    if (head.IsUndefined()) return Fail(self, "it is not JSON");
    if (!SaveFile_WorldHeadValid(self, head, problem)) return Fail(self, problem);
    if (!m_read.spans.shaped) return Fail(self, "\"chunks\" has the wrong size");
    if (!m_keep) return false;
    const CValue grid = Game_Call(self, f_array_create, m_countX, CValue());
    for (int32_t column = 0; column < m_countX; ++column)
        Game_Call(self, f_array_set, grid, column,
                  Game_Call(self, f_array_create, m_countY, CValue()));
    Game_SetOf(head, v_chunks, grid);
    Game_SetGlobal(v_checking_world, head);
    return false;
}

bool CWorldCheck::Record(VVObjectBase* self, size_t cell) {
    const CTextSpan span = m_read.spans.records[cell];
    const CValue record = Parse(self, m_read.text.substr(span.at, span.length));
    if (record.IsUndefined()) return Fail(self, "it is not JSON");
    std::string problem;
    if (!SaveFile_ChunkValid(self, record, problem)) return Fail(self, problem);
    if (m_keep) {
        const CValue grid = Game_GetOf(Game_GetGlobal(v_checking_world), v_chunks);
        Game_Call(self, f_array_set, grid[int32_t(cell / size_t(m_countY))],
                  int32_t(cell % size_t(m_countY)), record);
    }
    return false;
}

bool CWorldCheck::Step(VVObjectBase* self, double until) {
    const auto late = [&] { return Game_GetBuiltin(self, v_current_time).Real() >= until; };
    if (m_stage == IDLE) return true;
    if (m_stage == READING) {
        if (!m_ended && !GameClock_FollowsFrames()) return false;
        Join();
        if (!m_read.problem.empty()) return Fail(self, m_read.problem);
        if (!m_read.spans.read) return Fail(self, "it is not JSON");
        m_stage = REFERENCES;
        if (late()) return false;
    }
    if (m_stage == REFERENCES) {
        std::string problem;
        if (!SaveFile_ReferencesResolve(self, m_read.references, problem))
            return Fail(self, problem);
        m_stage = HEAD;
        if (late()) return false;
    }
    if (m_stage == HEAD) {
        if (Head(self)) return true;
        m_stage = RECORDS;
        m_next = 0;
    }
    if (m_stage == RECORDS) {
        const size_t cells = m_read.spans.records.size();
        while (m_next < cells) {
            if (late()) return false;
            if (Record(self, m_next++)) return true;
        }
        m_stage = DONE;
    }
    return m_stage == DONE;
}

void CWorldCheck::Finish(VVObjectBase* self) {
    Join();
    while (!Step(self, std::numeric_limits<double>::infinity())) {
    }
}

void CWorldCheck::Keep(VVObjectBase* self) {
    if (!Whole() || !m_keep) return;
    const CValue world = TakeWorld();
    SaveFile_KeepWorld(m_name, CheckedWorld_FromValue(self, world, m_countX, m_countY));
}

CValue CWorldCheck::TakeWorld() {
    if (!Whole() || !m_keep) return CValue();
    const CValue world = Game_GetGlobal(v_checking_world);
    Game_SetGlobal(v_checking_world, CValue());
    m_read = CRead();
    m_keep = false;
    return world;
}

CValue SaveFile_ReadWorld(VVObjectBase* self, const std::string& name) {
    // One world file is checked at a time: a road into a world still waiting for its check goes
    // first.
    SaveFile_FinishEntry(self);
    CWorldCheck check;
    check.Start(name, true);
    check.Finish(self);
    return check.TakeWorld();
}

void CWorldCheck::Drop() {
    Join();
    if (m_stage != IDLE && m_keep) Game_SetGlobal(v_checking_world, CValue());
    m_stage = IDLE;
    m_problem.clear();
    m_read = CRead();
}
