// The timed linear gain of sounds, voices and groups, stepped once per frame while a fade runs.
#pragma once

#include <cstdint>

struct GainFader {
    explicit GainFader(float initial = 1.0f) : current(initial), start(initial), target(initial) {}
    ~GainFader();
    GainFader(const GainFader&) = delete;
    GainFader& operator=(const GainFader&) = delete;

    // Fades to the target over the milliseconds, or jumps there for 0 or less.
    void Set(float target, int64_t milliseconds);
    // Moves on to now; leaves the active list when the fade has ended.
    void Step(int64_t now);

    float current;
    float start;
    float target;
    float difference = 0.0f;
    int64_t startTime = 0;
    int64_t endTime = 0;
    float reciprocal = 0.0f;
};

// Steps every fader whose fade is under way.
void GainFader_StepAll();
// Takes the fader off the active list.
void GainFader_Remove(GainFader* fader);
