// Shut-down of what the load made: the image, the link record, the debug information.
#include "runner/run/loader/debug_info.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/loader/game_load.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/scripts/code_link_fill.h"

void Code_FreeLinkRecord() {
    g_GameHeader.header = nullptr;
    Loader_ForgetImage();
    CodeLink_Release();
    DebugInfo_Free();
}
