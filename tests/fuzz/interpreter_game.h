// The interpreter fuzz target's game, shared with its seed writer: code entry 0 holds the
// input's words, entry 1 lies inside the same block at an offset the input gives, and a
// library script it may call. Input: byte 0 the nested entry's offset in words, then the words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace datafile {
class DataFileWriter;
}

// The most words an input's code may hold.
constexpr size_t INTERPRETER_GAME_MAX_WORDS = 1024;

// The texts of the string table, in order, so that a seed's push.s finds the same index.
void InterpreterGame_AddStrings(datafile::DataFileWriter& writer);

// The game with the given words in entry 0 and entry 1 nested at the word offset; the library
// script is script 0 (called as 100000), entry 1 is script 1 (100001).
std::vector<uint8_t> InterpreterGame_Build(const std::vector<uint32_t>& words, uint32_t nestedAt);

// The input whose code is the assembled body of entry 0 followed by that of entry 1 (`$name`
// stands for the index of a built-in as a call's operand, `%name` for it as a number), with
// entry 1 nested where its body starts.
std::vector<uint8_t> InterpreterGame_Input(const std::string& body, const std::string& nested);
