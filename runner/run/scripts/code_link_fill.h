// How the compiled game hands the runner its link record: it registers a fill function before
// start-up, and the loader runs it at every load.
#pragma once

#include <cstdint>

struct CodeLinkRecord;

// Fills the record; returns 0.
using CodeLinkFill = int32_t (*)(CodeLinkRecord* record);

// Registers the compiled game's fill function (none: the game carries no compiled code).
void CodeLink_SetFill(CodeLinkFill fill);
// Clears the record and lets the compiled game fill it.
void CodeLink_Allocate();
// Whether the record was filled by a compiled game.
bool CodeLink_Present();
// Clears the record.
void CodeLink_Release();
