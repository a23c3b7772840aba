// InitVumoFunctions: the system queries, URL opening, digests and base64, the display and
// device-mouse queries, the miscellaneous rows, the fixed answers of other platforms and the
// video built-ins.
#include "runner/layer/pass/display_query_builtins.h"
#include "runner/lib/digest/digest_builtins.h"
#include "runner/lib/system/init_functions.h"
#include "runner/lib/system/os_builtins.h"
#include "runner/lib/system/platform_stub_builtins.h"
#include "runner/lib/system/video_builtins.h"
#include "runner/lib/system/vumo_misc_builtins.h"

void InitVumoFunctions() {
    OsBuiltins_AddRows();
    DisplayQueryBuiltins_AddRows();
    VumoMiscBuiltins_AddRows();
    PlatformStubBuiltins_AddRows();
    DigestBuiltins_AddRows();
    VideoBuiltins_AddRows();
}
