// The animated GIF writer's built-ins.
#pragma once

// gif_add_surface, gif_save, gif_save_buffer and gif_open (the miscellaneous group).
void GifBuiltins_AddRows();
// Shut-down: unfinished GIFs are closed without being written; their buffers go with the
// buffer table.
void Gif_FreeAll();
