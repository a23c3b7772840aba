// Checking a world file over several frames without the game's thread reading it: a worker
// thread reads and scans the file, the game's thread decodes its special texts in one step, then
// the worker checks its head and each chunk record in order and makes the checked world the
// room's chunk loader restores. The file is read once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "game/saves/checked_world.h"
#include "game/saves/save_facts.h"
#include "game/saves/special_texts.h"
#include "game/saves/world_file_scan.h"

class VVObjectBase;

class CWorldCheck {
  public:
    CWorldCheck() = default;
    CWorldCheck(const CWorldCheck&) = delete;
    CWorldCheck& operator=(const CWorldCheck&) = delete;
    ~CWorldCheck();

    // Starts the check of the named file of the save area; its checked world is made only when
    // it is to be kept. One check runs at a time.
    void Start(const std::string& name, bool keep);
    // Looks how far the check has come, and decodes the file's special texts once they are
    // read unless the game's clock (current_time) has reached the time given, in milliseconds;
    // true once it has ended (or none was started). While the clock follows the frames (a
    // playback) each frame waits for the worker instead, up to a fixed count of records more
    // than the frame before, so that a check takes the same frames in every run.
    bool Step(VVObjectBase* self, double until);
    // Runs the check to its end.
    void Finish(VVObjectBase* self);
    // Whether the file read back whole; its debug line is printed when it did not.
    bool Whole() const { return m_stage == DONE && m_problem.empty(); }
    // The checked world, for the room's chunk loader, when the file read back whole and was to be
    // kept; null otherwise. The check holds it no longer.
    std::unique_ptr<CCheckedWorld> TakeWorld();
    // The name of the file checked.
    const std::string& Name() const { return m_name; }
    // Lets the check go unfinished.
    void Drop();

    // Called on the worker after each chunk record it checked, with the record's number; the
    // test build slows the worker with it.
    static void SetRecordHook(void (*hook)(size_t record));

  private:
    enum Stage { IDLE, READING, CHECKING, DONE };

    // The worker's read: the file's text, the scan of it and its special texts.
    struct CRead {
        std::string text;
        CWorldSpans spans;
        CSpecialTexts texts;
    };

    bool Fail(VVObjectBase* self, const std::string& problem);
    void Join();
    void DropRead();
    // The worker's parts: the read and the scan, then the check of the head and the records.
    void Read(const std::string& path);
    void Check();
    // The record at which a problem was found (their count when none was).
    size_t CheckRecords(std::string& problem);
    bool CheckHead(std::string& problem);
    // The worker's progress (records scanned or checked), and its end with the problem found
    // at that record (0 for the file and the head).
    void Told(size_t done);
    void Ended(const std::string& problem, size_t at);
    // Whether the worker's part ended as this frame may tell: the records a frame allows are
    // waited for, and an end further on is told in a later frame.
    bool FrameTells();
    // The steps on the game's thread after the read and after the records' check.
    bool Resolve(VVObjectBase* self);
    bool Conclude(VVObjectBase* self);

    Stage m_stage = IDLE;
    std::string m_name;
    bool m_keep = false;
    std::string m_problem;
    CSaveFacts m_facts;
    CRead m_read;
    std::unique_ptr<CCheckedWorld> m_world;
    // Frames stepped since the worker's part began, while the clock follows the frames.
    size_t m_frames = 0;
    std::thread m_worker;
    std::atomic<bool> m_stop{false};
    // What the worker told, under the lock: whether it ended, the records it checked, and the
    // count of them a step waits for (told when reached).
    std::mutex m_lock;
    std::condition_variable m_told;
    bool m_ended = false;
    size_t m_done = 0;
    size_t m_wanted = 0;
    std::string m_found;
    size_t m_foundAt = 0;
};
