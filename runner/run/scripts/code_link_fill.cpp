// The link record's life: cleared, filled by the compiled game, cleared again at shut-down.
#include "runner/run/scripts/code_link_fill.h"

#include "runner/core/system/code_link.h"

namespace {

CodeLinkFill g_fill = nullptr;
bool g_present = false;

} // namespace

void CodeLink_SetFill(CodeLinkFill fill) {
    g_fill = fill;
}

void CodeLink_Allocate() {
    g_CodeLink = CodeLinkRecord{};
    g_present = g_fill != nullptr;
    if (g_fill) g_fill(&g_CodeLink);
}

bool CodeLink_Present() {
    return g_present;
}

void CodeLink_Release() {
    g_CodeLink = CodeLinkRecord{};
    g_present = false;
}
