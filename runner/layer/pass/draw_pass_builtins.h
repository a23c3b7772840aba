// The application-surface switches and the GUI-size built-ins.
#pragma once

void DrawPass_AddBuiltins();
