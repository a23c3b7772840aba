// Linear and potential-field planners: an instance steps towards a goal, straight or turning
// aside from obstacles, or a whole route is written into a path with the instance left where
// it was.
#pragma once

#include <cstdint>

class CInstance;
class CPath;

// What counts as an obstacle: with target -3 every instance (check all) or only solid ones;
// else the instances the target names.
struct MotionObstacles {
    int32_t target;
    bool checkAll;
};

// Degrees from (x1, y1) to (x2, y2): 0 right, 90 up on a screen whose y grows downwards.
float Motion_PointDirection(float x1, float y1, float x2, float y2);

// One step of at most s towards the goal, taken when free; true when the goal was within reach.
bool Motion_LinearStep(CInstance* instance, float x, float y, float s, MotionObstacles obstacles);
// Linear steps until the goal or an obstacle, recorded in the path; true at the goal.
bool Motion_LinearPath(CInstance* instance, CPath* path, float x, float y, float s,
                       MotionObstacles obstacles);

// One step of s in the free direction nearest the goal's; true when the goal was within reach.
bool Motion_PotentialStep(CInstance* instance, float x, float y, float s,
                          MotionObstacles obstacles);
// Potential steps recorded in the path until the goal, a length of factor × the distance, or
// a hundred steps without progress; true at the goal.
bool Motion_PotentialPath(CInstance* instance, CPath* path, float x, float y, float s, float factor,
                          MotionObstacles obstacles);
// Each number raised to at least 1; kept for the whole run.
void Motion_PotentialSettings(float maxRotation, float rotationStep, float lookAhead, bool onSpot);

struct PotentialSettings {
    float maxRotation = 30.0f;
    float rotationStep = 10.0f;
    float lookAhead = 3.0f;
    bool onSpot = true;
};
const PotentialSettings& Motion_GetPotentialSettings();
