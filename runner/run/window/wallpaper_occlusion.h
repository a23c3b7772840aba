// Live wallpaper: frames stop while other windows cover the wallpaper. The desktop is looked at
// on every 60th tick while the wallpaper shows and on every 10th while it is covered.
#pragma once

class CWindow;

// Counts the tick; true when the wallpaper is covered and the tick runs no frame.
bool Wallpaper_TickOccluded(const CWindow* window);
// Starts counting afresh with the wallpaper showing.
void Wallpaper_ResetOcclusion();
