// The flag that makes the views and cameras be recomputed before the next draw.
#pragma once

extern bool g_ViewsDirty;

// Sets the flag.
void GR_MarkViewsDirty();
