// The interaction group's registrar.
#include "runner/input/interaction_functions.h"

#include "runner/input/gesture.h"
#include "runner/input/input_query.h"
#include "runner/input/interaction_rows.h"
#include "runner/input/virtual_keys.h"
#include "runner/run/loader/game_header.h"

// Lets each part append its own rows, then sets the dialog caption and the gesture functions. The
// game header must be loaded first, since its display name is read here.
void InitInteractionFunctions() {
    KeyboardBuiltins_AddRows();
    MouseBuiltins_AddRows();
    VirtualKeyBuiltins_AddRows();
    PlaybackBuiltins_AddRows();
    HighScoreBuiltins_AddRows();
    DialogBuiltins_AddRows();
    InputQuery_SetCaption(g_GameHeader.displayName.c_str());
    InitGestureFunctions();
}
