// InitGraphicFunctions: the rows of the graphic group built so far, in the group's order.
#include "runner/draw/text_builtins.h"

void InitGraphicFunctions() {
    TextBuiltins_AddRows();
    FontBuiltins_AddRows();
}
