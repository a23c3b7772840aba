// Test games written as bytecode: the text is assembled with the data-file writer, the file goes
// through the runner's loader with a link record that has no compiled functions (or the test
// game's, for calls between compiled and interpreted code), and units run through CCode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner/core/values/rvalue.h"
#include "tools/datafile/data_file_writer.h"

class CCode;

// Builds the data file of the assembly (bytecode version 17 unless the writer says otherwise).
std::vector<uint8_t> BytecodeGame_Build(const std::string& assembly,
                                        datafile::DataFileWriter writer = {});
// Registers the built-ins and loads the file; the scripts are prepared (their code units made).
// `addBuiltins` registers the test's own built-ins after the runner's. False when the load fails.
bool BytecodeGame_Load(const std::vector<uint8_t>& file, bool withCompiledGame = false,
                       void (*addBuiltins)() = nullptr);
// Frees the game and the built-ins.
void BytecodeGame_Unload();
// The code unit of the data file's code row (made on first use, freed by the unload).
CCode* BytecodeGame_Unit(uint32_t row);
// The words of the loaded bytecode of a code row.
std::vector<uint32_t> BytecodeGame_Words(uint32_t row);
