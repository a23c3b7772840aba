// Writing a world file on a worker thread: its text is handed over in pieces taken in one frame,
// so the game goes on while the file is assembled and written.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/saves/packed_text.h"

// A file's text: its own text with shared texts put in it, each at its offset, in order.
struct SaveWriter_Pieces {
    std::string text;
    std::vector<std::pair<size_t, std::shared_ptr<const CPackedText>>> shared;
};

// Joins the whole text into `text`, telling `joined` (when given) the count of shared texts put in
// after each; false when a shared text cannot be unpacked.
bool SaveWriter_Join(const SaveWriter_Pieces& pieces, std::string& text,
                     const std::function<void(size_t joined)>& joined = {});

// Starts writing the text as the named file of the save area, which is replaced only once the
// new one is whole. False (nothing started) when the name is not allowed there.
// One write runs at a time: a write still running is waited for first.
bool SaveWriter_Start(const std::string& name, SaveWriter_Pieces pieces);
// Waits until the started write has joined at least `pieces` of its shared texts, or has ended;
// true when it has ended before that many or `pieces` holds them all (its end waited for): the
// answer for a count depends on the texts alone, not on the worker's speed. True when none is
// pending.
bool SaveWriter_WaitForPieces(size_t pieces);
// True while a started write has not been waited for.
bool SaveWriter_Pending();
// True once the started write has ended (or none is pending).
bool SaveWriter_Ended();
// Waits for the started write to end, letting a held one go; whether it wrote the file. True
// when none was pending.
bool SaveWriter_Wait();
// While held (a test build's hook), a started write waits on its worker before writing; true
// while a pending write is held.
void SaveWriter_Hold(bool held);
bool SaveWriter_Held();
