// The process-wide link record of the compiled game.
#include "runner/code/compiled/code_link.h"

CodeLinkRecord g_CodeLink;
