// Gain faders and the list of those whose fade is under way, newest first.
#include "runner/audio/sounds/gain_fader.h"

#include "runner/audio/mixer/vval.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<GainFader*> g_active;

} // namespace

GainFader::~GainFader() {
    GainFader_Remove(this);
}

void GainFader_Remove(GainFader* fader) {
    g_active.erase(std::remove(g_active.begin(), g_active.end(), fader), g_active.end());
}

void GainFader::Set(float newTarget, int64_t milliseconds) {
    GainFader_Remove(this);
    target = newTarget;
    int64_t now = VVAL_NowNs();
    if (milliseconds > 0) {
        start = current;
        difference = target - start;
        startTime = now;
        endTime = now + milliseconds * 1000000;
        reciprocal = 1.0f / float(milliseconds * 1000000);
        g_active.insert(g_active.begin(), this);
    } else {
        current = target;
        endTime = now;
    }
}

void GainFader::Step(int64_t now) {
    if (now >= endTime) {
        current = target;
        GainFader_Remove(this);
        return;
    }
    float x = std::clamp(float(now - startTime) * reciprocal, 0.0f, 1.0f);
    current = x * difference + start;
}

void GainFader_StepAll() {
    int64_t now = VVAL_NowNs();
    // Stepping may take faders off the list, so walk a copy.
    std::vector<GainFader*> active = g_active;
    for (GainFader* fader : active)
        fader->Step(now);
}
