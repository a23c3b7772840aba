// What the two capybearas share: their fight by state, run after the creature base's Step; and
// the night hunter's test of the day.
#pragma once

class VVObjectBase;

// True while the sun stands below the night's start: the night capybeara flees and may be stored
// with its chunk.
bool Capybeara_Daylight();

// "IDLE" wanders and looks for the player, "ATTACKING" chases; the windup and the recovery only
// animate.
void Capybeara_StepFight(VVObjectBase* self);
