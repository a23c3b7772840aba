// The parts of the interaction group, each appending its rows.
#pragma once

void KeyboardBuiltins_AddRows();
void MouseBuiltins_AddRows();
void PlaybackBuiltins_AddRows();
void HighScoreBuiltins_AddRows();
void DialogBuiltins_AddRows();
