// A runner with no compiled game: it runs data files whose code is bytecode.
#include "runner/run/startup/runner_entry.h"

int main(int argc, char** argv) {
    return WinMain(argc, argv, nullptr);
}
