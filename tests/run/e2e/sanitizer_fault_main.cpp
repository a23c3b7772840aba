// A child that commits the fault its argument names ("leak" or "overflow") and exits with 1,
// the code a failing game exits with: under the sanitizers its report must win.
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

char* volatile g_block = nullptr;
volatile int g_largest = INT_MAX;

} // namespace

int main(int argc, char** argv) {
    const char* fault = argc > 1 ? argv[1] : "";
    if (std::strcmp(fault, "leak") == 0) {
        g_block = static_cast<char*>(std::malloc(64));
        g_block = nullptr;
    } else if (std::strcmp(fault, "overflow") == 0) {
        g_largest = g_largest + 1;
    }
    return 1;
}
