// What the two capybearas share: their fight by state, run after the creature base's Step.
#pragma once

class VVObjectBase;

// "IDLE" wanders and looks for the player, "ATTACKING" chases; the windup and the recovery only
// animate.
void Capybeara_StepFight(VVObjectBase* self);
