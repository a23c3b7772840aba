// The lfc_release_mode built-in.
#pragma once

void ReleaseModeBuiltins_AddRows();
