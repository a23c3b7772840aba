// The video built-ins: thin wrappers of the video player, and video_draw's surface.
#pragma once

// Registers the video_ built-ins.
void VideoBuiltins_AddRows();
