// Checking a world file over several frames: its text is read and scanned on a worker thread,
// then its head and chunk records are parsed and checked on the game's thread a slice at a time.
// The records parsed are those the room's chunk loader restores, so the file is parsed once.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "game/link/game_value.h"
#include "game/saves/world_file_scan.h"

class VVObjectBase;

class CWorldCheck {
  public:
    CWorldCheck() = default;
    CWorldCheck(const CWorldCheck&) = delete;
    CWorldCheck& operator=(const CWorldCheck&) = delete;
    ~CWorldCheck();

    // Starts the check of the named file of the save area; its parsed world is built (and held
    // where the collector sees it) only when it is to be kept. One check runs at a time.
    void Start(const std::string& name, bool keep);
    // Works on the check until the game's clock (current_time) reaches the time given, in
    // milliseconds; true once it has ended (or none was started). While the clock follows the
    // frames (a playback) the file's read is waited for, so that a check takes the same frames
    // in every run.
    bool Step(VVObjectBase* self, double until);
    // Runs the check to its end.
    void Finish(VVObjectBase* self);
    // Whether the file read back whole; its debug line is printed when it did not.
    bool Whole() const { return m_stage == DONE && m_problem.empty(); }
    // Hands the checked world, its text and its tiles' places to the room's chunk loader.
    void Keep(VVObjectBase* self);
    // The checked world, which the check no longer holds.
    CValue TakeWorld();
    // Lets the check go unfinished.
    void Drop();

  private:
    enum Stage { IDLE, READING, REFERENCES, HEAD, RECORDS, DONE };

    // The worker's part: the file's text and the scan of it.
    struct CRead {
        std::string text;
        CWorldSpans spans;
        std::vector<std::string> references;
        std::string problem;
    };

    bool Fail(VVObjectBase* self, const std::string& problem);
    void Join();
    bool Head(VVObjectBase* self);
    bool Record(VVObjectBase* self, size_t cell);

    Stage m_stage = IDLE;
    std::string m_name;
    bool m_keep = false;
    int32_t m_countX = 0;
    int32_t m_countY = 0;
    size_t m_next = 0;
    std::string m_problem;
    CRead m_read;
    std::thread m_worker;
    std::atomic<bool> m_ended{false};
};
