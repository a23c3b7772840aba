// A pre-graphics library for the options tests: appends its argument, in brackets, to the file
// that PREGRAPHICS_TEST_OUT names.
#include <cstdio>
#include <cstdlib>

extern "C" double PreGraphicsInitialisation(const char* argument) {
    const char* path = std::getenv("PREGRAPHICS_TEST_OUT");
    FILE* file = path ? std::fopen(path, "a") : nullptr;
    if (!file) return 0;
    std::fprintf(file, "[%s]", argument);
    std::fclose(file);
    return 1;
}
