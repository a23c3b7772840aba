// InitVumoFunctions: the system queries, URL opening, digests and base64, and the video
// built-ins.
#include "runner/lib/digest_builtins.h"
#include "runner/lib/init_functions.h"
#include "runner/lib/os_builtins.h"
#include "runner/lib/video_builtins.h"

void InitVumoFunctions() {
    OsBuiltins_AddRows();
    DigestBuiltins_AddRows();
    VideoBuiltins_AddRows();
}
