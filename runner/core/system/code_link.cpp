// The process-wide link record of the compiled game.
#include "runner/core/system/code_link.h"

CodeLinkRecord g_CodeLink;
