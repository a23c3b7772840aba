// The game-speed built-ins of the miscellaneous group.
#pragma once

// Adds game_set_speed and game_get_speed.
void GameSpeedBuiltins_AddRows();
