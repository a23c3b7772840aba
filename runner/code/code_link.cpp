// The process-wide link record of the compiled game.
#include "runner/code/code_link.h"

CodeLinkRecord g_CodeLink;
