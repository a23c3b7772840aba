// The game's temporary folder (made at start-up, deleted at shut-down) and its cache folder
// (made on first request and kept), both under $TMPDIR. Scripts may read and write files in
// either: each goes on both file-access allow-lists when it is made.
#pragma once

// Makes "<tmp>/<game name>.<n>/" with n counting up from the current time in seconds.
void Directory_InitTemp();
// The temporary folder when it was made, else null.
const char* Directory_GetTemp();
// Deletes the temporary folder when it was made.
void Directory_RemoveTemp();
// "<tmp>/<game name>/", made when needed; null without a game name or when it cannot be made.
const char* Directory_GetCache();
