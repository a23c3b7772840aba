// Shut-down of what the load made: the image, the link record, the debug information.
#include "runner/run/code_link_fill.h"
#include "runner/run/debug_info.h"
#include "runner/run/game_header.h"
#include "runner/run/game_load.h"
#include "runner/run/loader_state.h"

void Code_FreeLinkRecord() {
    g_GameHeader.header = nullptr;
    Loader_ForgetImage();
    CodeLink_Release();
    DebugInfo_Free();
}
