// InitVumoFunctions: the system queries, URL opening, digests and base64, the display and
// device-mouse queries, the miscellaneous rows, the fixed answers of other platforms and the
// video built-ins.
#include "runner/layer/display_query_builtins.h"
#include "runner/lib/digest_builtins.h"
#include "runner/lib/init_functions.h"
#include "runner/lib/os_builtins.h"
#include "runner/lib/platform_stub_builtins.h"
#include "runner/lib/video_builtins.h"
#include "runner/lib/vumo_misc_builtins.h"

void InitVumoFunctions() {
    OsBuiltins_AddRows();
    DisplayQueryBuiltins_AddRows();
    VumoMiscBuiltins_AddRows();
    PlatformStubBuiltins_AddRows();
    DigestBuiltins_AddRows();
    VideoBuiltins_AddRows();
}
