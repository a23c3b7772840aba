// One step of an instance's image animation.
#pragma once

class CInstance;

// Advances image_index by image_speed at the sprite's playback speed (per game frame, or per
// second at the game speed) and wraps it once into the frame range, running Animation End on
// a wrap.
void Instance_AdvanceAnimation(CInstance* instance, double gameSpeed);
