// The loader's side of the runner options: the settings it reads and sets. Reading options.ini
// and the OPTN chunk belongs to the command-line module; until it is linked in, the chunk goes
// the way of every chunk whose reader is not built.
#include "runner/run/runner_options.h"

#include "runner/run/chunk_table.h"

bool g_RunnerInAWindow = false;
bool g_RunnerSteam = false;

void Runner_ReadOptionsIni(IniFile*) {}

bool Option_Load(const CWadChunk& chunk) {
    Chunk_NotReadYet(chunk, "game options");
    return true;
}
