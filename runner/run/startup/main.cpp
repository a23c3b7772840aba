// The process entry of a runner with a compiled game linked in: the runner starts with the
// game's link record, which the game's CodeLink_Fill fills. Not part of runner_engine, whose
// other executables bring their own entry.
#include "runner/core/system/code_link.h"
#include "runner/run/startup/runner_entry.h"

int main(int argc, char** argv) {
    return WinMain(argc, argv, CodeLink_Fill);
}
