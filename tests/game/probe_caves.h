// The caves for the probe scenarios of deaths there: reached down a cave hole far from the
// world's centre, without creatures of their own and without the boss.
#pragma once

class VVObjectBase;

// Takes the player down a cave hole 3000 pixels right of and 2000 below the world's centre,
// beyond the overworld's respawn, into caves without creatures or the boss.
void ProbeCaves_Descend(VVObjectBase* self);
