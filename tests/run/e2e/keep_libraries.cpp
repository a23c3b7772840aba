// Preloaded into the child runners: dlclose leaves every library mapped. SDL unloads the EGL
// and GL drivers with its last window; the leak check at exit would then find the drivers' own
// blocks without the drivers' globals that hold them, and report leaks of an unknown module.
extern "C" int dlclose(void*) {
    return 0;
}
