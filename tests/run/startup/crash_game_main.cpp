// A runner linked with a tiny compiled game whose first Step event calls a script that ends
// the process with the fault named in crash.txt of the working folder: "abort", "ill", "fpe",
// "bus" (signals sent to itself) or "segv" (a write to address 0x10). Before the fault it
// prints where the script's code lies.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

#include "runner/code/compiled/code_entry.h"
#include "runner/code/errors/stack_trace.h"
#include "runner/core/system/code_link.h"
#include "runner/run/startup/runner_entry.h"

namespace {

__attribute__((noinline)) void Explode() {
    CStackTraceScope trace("lfc_Script_explode", 0);
    trace.line = 2;
    char kind[16] = "";
    if (FILE* f = std::fopen("crash.txt", "r")) {
        if (!std::fgets(kind, sizeof kind, f)) kind[0] = '\0';
        std::fclose(f);
    }
    if (std::strcmp(kind, "segv") == 0) *reinterpret_cast<volatile int*>(0x10) = 1;
    if (std::strcmp(kind, "abort") == 0) std::abort();
    if (std::strcmp(kind, "ill") == 0) std::raise(SIGILL);
    if (std::strcmp(kind, "fpe") == 0) std::raise(SIGFPE);
    if (std::strcmp(kind, "bus") == 0) std::raise(SIGBUS);
}

void CrashStep(VVObjectBase*, VVObjectBase*) {
    CStackTraceScope trace("lfc_Object_obj_crash_Step_0", 0);
    trace.line = 4;
    std::printf("explode at %p\n", reinterpret_cast<void*>(&Explode));
    std::fflush(stdout);
    Explode();
}

CodeEntry g_codeEntries[] = {{"lfc_Object_obj_crash_Step_0", {.event = CrashStep}, nullptr}};

NameRef* g_noRefs[] = {nullptr};

int32_t Fill(CodeLinkRecord* record) {
    record->variableRefs = g_noRefs;
    record->functionRefs = g_noRefs;
    record->codeEntries = g_codeEntries;
    record->codeEntryCount = 1;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The test reads the dump file; a core file would only slow the run down.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    return WinMain(argc, argv, Fill);
}
