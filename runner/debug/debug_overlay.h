// State of the on-screen debug overlay that the runner reads.
#pragma once

// The real frame rate the overlay measures (the fps_real variable); 0 until it measures one.
extern double DebugOverlay_FpsReal;
