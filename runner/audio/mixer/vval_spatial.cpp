// Source spatialisation: distance models, cone, Doppler and the pan over the device's speakers.
#include "runner/audio/mixer/vval.h"
#include "runner/audio/mixer/vval_device.h"

#include <cmath>

namespace {

// Turns a source's position, direction and velocity into one gain per output channel and a Doppler
// pitch. VVAL_SetupChannelLayout must run first, since it fills the channel map and pan table from
// the device's format. VVAL_ListenerFrameOf then gives the listener's axes, and
// VVAL_ComputeSourceGains moves the source into that frame, multiplies distance, cone and listener
// gain, and spreads the product using one row of the pan table.
constexpr float kPi = 3.1415927f;

// The map lists speakers in output channel order, while speakers and degrees list the panned ones
// by rising angle, which the search in VVAL_SetupChannelLayout relies on. Zero is ahead and
// positive is right. The low-frequency speaker has no angle, so panCount can be one below
// channels.
struct Layout {
    int32_t channels;
    int32_t map[8];
    int32_t panCount;
    int32_t speakers[7];
    float degrees[7];
};

constexpr Layout kMono{1, {SPEAKER_FRONT_CENTER}, 1, {SPEAKER_FRONT_CENTER}, {0}};
constexpr Layout kStereo{2,
                         {SPEAKER_FRONT_LEFT, SPEAKER_FRONT_RIGHT},
                         2,
                         {SPEAKER_FRONT_LEFT, SPEAKER_FRONT_RIGHT},
                         {-90, 90}};
constexpr Layout kQuad{
    4,
    {SPEAKER_FRONT_LEFT, SPEAKER_FRONT_RIGHT, SPEAKER_BACK_LEFT, SPEAKER_BACK_RIGHT},
    4,
    {SPEAKER_BACK_LEFT, SPEAKER_FRONT_LEFT, SPEAKER_FRONT_RIGHT, SPEAKER_BACK_RIGHT},
    {-135, -45, 45, 135}};
constexpr Layout k51{6,
                     {SPEAKER_FRONT_LEFT, SPEAKER_FRONT_RIGHT, SPEAKER_FRONT_CENTER,
                      SPEAKER_LOW_FREQUENCY, SPEAKER_BACK_LEFT, SPEAKER_BACK_RIGHT},
                     5,
                     {SPEAKER_BACK_LEFT, SPEAKER_FRONT_LEFT, SPEAKER_FRONT_CENTER,
                      SPEAKER_FRONT_RIGHT, SPEAKER_BACK_RIGHT},
                     {-110, -30, 0, 30, 110}};
constexpr Layout k61{7,
                     {SPEAKER_FRONT_LEFT, SPEAKER_FRONT_RIGHT, SPEAKER_FRONT_CENTER,
                      SPEAKER_LOW_FREQUENCY, SPEAKER_BACK_CENTER, SPEAKER_SIDE_LEFT,
                      SPEAKER_SIDE_RIGHT},
                     6,
                     {SPEAKER_SIDE_LEFT, SPEAKER_FRONT_LEFT, SPEAKER_FRONT_CENTER,
                      SPEAKER_FRONT_RIGHT, SPEAKER_SIDE_RIGHT, SPEAKER_BACK_CENTER},
                     {-90, -30, 0, 30, 90, 180}};
constexpr Layout k71{
    8,
    {SPEAKER_FRONT_LEFT, SPEAKER_FRONT_RIGHT, SPEAKER_FRONT_CENTER, SPEAKER_LOW_FREQUENCY,
     SPEAKER_BACK_LEFT, SPEAKER_BACK_RIGHT, SPEAKER_SIDE_LEFT, SPEAKER_SIDE_RIGHT},
    7,
    {SPEAKER_BACK_LEFT, SPEAKER_SIDE_LEFT, SPEAKER_FRONT_LEFT, SPEAKER_FRONT_CENTER,
     SPEAKER_FRONT_RIGHT, SPEAKER_SIDE_RIGHT, SPEAKER_BACK_RIGHT},
    {-150, -90, -30, 0, 30, 90, 150}};

const Layout* LayoutOf(int32_t format) {
    switch (format) {
    case AL_FORMAT_MONO8:
    case AL_FORMAT_MONO16:
    case AL_FORMAT_MONO_FLOAT32:
        return &kMono;
    case AL_FORMAT_STEREO8:
    case AL_FORMAT_STEREO16:
    case AL_FORMAT_STEREO_FLOAT32:
        return &kStereo;
    case AL_FORMAT_QUAD8:
    case AL_FORMAT_QUAD16:
    case AL_FORMAT_QUAD32:
        return &kQuad;
    case AL_FORMAT_51CHN8:
    case AL_FORMAT_51CHN16:
    case AL_FORMAT_51CHN32:
        return &k51;
    case AL_FORMAT_61CHN8:
    case AL_FORMAT_61CHN16:
    case AL_FORMAT_61CHN32:
        return &k61;
    case AL_FORMAT_71CHN8:
    case AL_FORMAT_71CHN16:
    case AL_FORMAT_71CHN32:
        return &k71;
    default:
        return nullptr;
    }
}

// The direction of pan table row k, in radians.
float RowAngle(int k) {
    // Undoes VVAL_PanIndex, a quarter turn per 128 rows: row 64 is 45 degrees, row 128 is 90, row
    // 256 is -180 and row 448 is -45. Within each quarter the divisor stays at 1 or more.
    if (k < 128) return std::atan(float(k) / float(128 - k));
    if (k < 256) return kPi / 2 + std::atan(float(k - 128) / float(256 - k));
    if (k < 384) return std::atan(float(k - 256) / float(384 - k)) - kPi;
    return std::atan(float(k - 384) / float(512 - k)) - kPi / 2;
}

float Dot(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// World vector into listener space: (v . right, v . up, -(v . at)).
void ToListener(const float* v, const float* right, const float* up, const float* at, float* out) {
    float r = Dot(v, right), u = Dot(v, up), a = Dot(v, at);
    out[0] = r;
    out[1] = u;
    out[2] = -a;
}

float DistanceAttenuation(const VVAL_Source* s, float dist) {
    float R = s->referenceDistance, M = s->maxDistance, rho = s->rolloffFactor;
    // Holds the distance between reference and maximum for the clamped and fading models. With R
    // 100 and rho 1, the inverse model at distance 300 gives 100 / 300, a third.
    float c = std::fmin(M, std::fmax(R, dist));
    auto inverse = [&](float d) {
        float divisor = (d - R) * rho + R;
        return R > 0 && divisor > 0 ? R / divisor : 1.0f;
    };
    auto linear = [&](float d) {
        // Equal reference and maximum distances would divide by zero, so they give full gain.
        return M == R ? 1.0f : 1.0f - (std::fmin(M, d) - R) * rho / (M - R);
    };
    auto exponent = [&](float d) { return d > 0 && R > 0 ? std::pow(d / R, -rho) : 1.0f; };
    switch (s->distanceModel) {
    case AL_INVERSE_DISTANCE:
        return inverse(dist);
    case AL_INVERSE_DISTANCE_CLAMPED:
        return R > M ? 1.0f : inverse(c);
    case AL_LINEAR_DISTANCE:
        return linear(dist);
    case AL_LINEAR_DISTANCE_CLAMPED:
        return R > M ? 1.0f : linear(c);
    case AL_EXPONENT_DISTANCE:
        return exponent(dist);
    case AL_EXPONENT_DISTANCE_CLAMPED:
        return R > M ? 1.0f : exponent(c);
    case VVAL_INVERSE_DISTANCE_FADE: {
        if (R >= M || R <= 0) return 1.0f;
        float w = (c - R) * rho + R;
        if (w <= 0) return 1.0f;
        // The first power fades from 1 at the reference distance to 0 at the maximum, so the
        // source ends in silence there. With R 100, M 500, rho 1 and c 300 it is 0.5 to the power
        // 0.6, about 0.66, times a third: 0.22.
        return std::pow((M - c) / (M - R), c / M) * (R / w);
    }
    case VVAL_EXPONENT_DISTANCE_FADE:
        if (R >= M || R <= 0) return 1.0f;
        return std::pow((M - c) / (M - R), c / M) * std::pow(c / R, -rho);
    default:
        return 1.0f;
    }
}

float ConeGain(const VVAL_Source* s, float angle) {
    float I = s->coneInnerAngle, O = s->coneOuterAngle, G = s->coneOuterGain;
    if (angle > O) return G;
    if (angle >= I) return O > I ? 1.0f + (angle - I) / (O - I) * (G - 1.0f) : 1.0f;
    return 1.0f;
}

} // namespace

ALCdevice_struct::ALCdevice_struct() : format(AL_FORMAT_STEREO16) {}

void ALCdevice_struct::SetChannelOrder() {
    const Layout* layout = LayoutOf(format);
    // Mono and stereo maps are written by VVAL_SetupChannelLayout itself. An unknown format also
    // leaves here, which keeps the stereo map that function falls back to.
    if (!layout || layout->channels <= 2) return;
    for (int i = 0; i < layout->channels; ++i)
        channelMap[i] = layout->map[i];
}

void VVAL_Normalize(float* v) {
    float len = std::sqrt(Dot(v, v));
    // A zero vector stays zero instead of turning into NaN, as for a source exactly at the
    // listener.
    if (len == 0.0f) return;
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
}

void VVAL_SetupChannelLayout(ALCdevice_struct* d) {
    const Layout* layout = LayoutOf(d->format);
    if (!layout) layout = &kStereo;
    d->outputChannels = layout->channels;
    if (layout->channels <= 2)
        for (int i = 0; i < layout->channels; ++i)
            d->channelMap[i] = layout->map[i];
    d->panCount = layout->panCount;
    for (int i = 0; i < layout->panCount; ++i) {
        d->panSpeakers[i] = layout->speakers[i];
        d->panAngles[i] = layout->degrees[i] * kPi / 180.0f;
    }
    int n = d->panCount;
    const float* b = d->panAngles;
    for (int k = 0; k < VVAL_PAN_ROWS; ++k) {
        float* row = d->panTable[k];
        // Rows are indexed by speaker constant, not by channel, so the channel map has to
        // translate when the gains are read.
        for (int s = 0; s < 9; ++s)
            row[s] = 0.0f;
        if (n == 1) {
            row[d->panSpeakers[0]] = 1.0f;
            continue;
        }
        float a = RowAngle(k);
        bool placed = false;
        for (int i = 0; i < n - 1 && !placed; ++i) {
            if (b[i] <= a && a < b[i + 1]) {
                // Maps the gap between two neighbouring speakers onto a quarter circle, so the
                // squares of their gains add up to 1. In stereo a source straight ahead lies
                // halfway from -90 to 90, giving t 45 degrees and about 0.707 on each side.
                float t = (a - b[i]) * (kPi / 2) / (b[i + 1] - b[i]);
                row[d->panSpeakers[i]] = std::cos(t);
                row[d->panSpeakers[i + 1]] = std::sin(t);
                placed = true;
            }
        }
        if (placed) continue;
        // What remains lies in the gap behind the listener, from the last speaker round to the
        // first. Adding a turn to angles below the first makes that gap continuous: in stereo -135
        // becomes 225, so t is 67.5 degrees, with 0.92 on the left and 0.38 on the right.
        float wrapped = a < b[0] ? a + 2 * kPi : a;
        float t = (wrapped - b[n - 1]) * (kPi / 2) / (b[0] + 2 * kPi - b[n - 1]);
        row[d->panSpeakers[n - 1]] = std::cos(t);
        row[d->panSpeakers[0]] = std::sin(t);
    }
    d->SetChannelOrder();
}

int32_t VVAL_PanIndex(float forward, float right) {
    float c = std::fabs(right);
    float s = std::fabs(forward) + std::fabs(right);
    // The share of the sideways part picks a row within the quarter, and the signs below mirror
    // it: forward 1 and right 1 give 64, forward -1 gives 192, right -1 with forward 1 gives 448.
    // Two zeros mean straight ahead.
    int32_t e = s > 0 ? int32_t(std::trunc(c * 128.0f / s + 0.5f)) : 0;
    int32_t f = forward < 0 ? 256 - e : e;
    int32_t g = right < 0 ? 512 - f : f;
    // A tiny negative right can round to e 0 and so to 512, which must wrap to row 0.
    return g % 512;
}

VVAL_ListenerFrame VVAL_ListenerFrameOf(const VVAL_Context* ctx) {
    VVAL_ListenerFrame f;
    float* at = f.at;
    float* up = f.up;
    float* right = f.right;
    for (int i = 0; i < 3; ++i) {
        at[i] = ctx->listenerAt[i];
        up[i] = ctx->listenerUp[i];
    }
    VVAL_Normalize(at);
    VVAL_Normalize(up);
    // The cross product of at and up: at (0, 0, -1) with up (0, 1, 0) gives right (1, 0, 0). It
    // needs both inputs normalized, and must come before the velocity is moved into this frame.
    right[0] = at[1] * up[2] - at[2] * up[1];
    right[1] = at[2] * up[0] - at[0] * up[2];
    right[2] = at[0] * up[1] - at[1] * up[0];
    VVAL_Normalize(right);
    ToListener(ctx->listenerVelocity, right, up, at, f.velocity);
    return f;
}

void VVAL_ComputeSourceGains(const VVAL_Source* s, const VVAL_Context* ctx,
                             const VVAL_ListenerFrame& listener, const ALCdevice_struct* d,
                             float gain, VVAL_SourceGains* out, bool pan) {
    float p[3], dir[3], vs[3], vl[3] = {0, 0, 0};
    if (!s->relative) {
        const float *right = listener.right, *up = listener.up, *at = listener.at;
        float rel[3] = {s->position[0] - ctx->listenerPosition[0],
                        s->position[1] - ctx->listenerPosition[1],
                        s->position[2] - ctx->listenerPosition[2]};
        ToListener(rel, right, up, at, p);
        ToListener(s->direction, right, up, at, dir);
        ToListener(s->velocity, right, up, at, vs);
        for (int i = 0; i < 3; ++i)
            vl[i] = listener.velocity[i];
    } else {
        // A relative source is already in listener space, so nothing is rotated and the listener's
        // velocity counts as zero.
        for (int i = 0; i < 3; ++i) {
            p[i] = s->position[i];
            dir[i] = s->direction[i];
            vs[i] = s->velocity[i];
        }
    }
    float dist = std::sqrt(Dot(p, p));
    float SL[3] = {-p[0], -p[1], -p[2]};
    VVAL_Normalize(SL);

    float u = DistanceAttenuation(s, dist) * gain;
    // An angle lies within 180 degrees, so cones of 360 leave every direction at full gain.
    float cone = 1.0f;
    if (s->coneInnerAngle < 360.0f || s->coneOuterAngle < 360.0f) {
        VVAL_Normalize(dir);
        cone = ConeGain(s, std::acos(Dot(SL, dir)) * 180.0f / kPi);
    }
    // The minimum applies before the listener gain, so a listener gain of zero still silences the
    // source.
    float D = std::fmax(s->minGain, u * cone) * ctx->listenerGain;

    for (float& g : out->gains)
        g = 0.0f;
    // Non-spatial sources skip panning and Doppler, but the distance and cone gains are already in
    // D.
    if (s->nonSpatial) {
        out->dopplerPitch = 1.0f;
        for (int i = 0; i < d->outputChannels && i < 9; ++i)
            out->gains[i] = D;
        return;
    }

    float DF = s->dopplerFactor * ctx->dopplerFactor;
    if (DF == 0.0f) {
        out->dopplerPitch = 1.0f;
    } else {
        float SS = ctx->speedOfSound * ctx->dopplerVelocity;
        float limit = SS / DF;
        // Keeps speeds under the limit SS / DF, so that with positive factors the divisor below
        // stays above zero. Positive speeds point from source to listener: with SS 340, DF 1 and a
        // source approaching at 34, the pitch is 340 / 306, about 1.11.
        auto bound = [limit](float v) {
            return v >= limit ? limit - 1 : v <= -limit ? 1 - limit : v;
        };
        float vss = bound(Dot(SL, vs));
        float vls = bound(Dot(SL, vl));
        out->dopplerPitch = (SS - DF * vls) / (SS - DF * vss);
    }

    float x = p[0], z = p[2];
    // Inside the reference distance the vector stays shorter than 1, so W drops and sound spreads
    // evenly over the channels. In stereo, a source 50 to the right with reference 100 has W 0.5
    // and spread 0.35: about 0.85 right and 0.35 left, times D.
    float m = std::fmax(s->referenceDistance, dist);
    if (m > 0) {
        x /= m;
        z /= m;
    }
    // Listener space looks along negative z, hence the sign.
    int32_t row = VVAL_PanIndex(-z, x);
    float W = std::sqrt(x * x + z * z);
    float spread = (1.0f - W) / std::sqrt(float(d->outputChannels));
    for (int i = 0; i < d->outputChannels && i < 9; ++i) {
        int32_t speaker = d->channelMap[i];
        // The low-frequency speaker has no pan entry and takes D whole; without pan, so does each
        // channel.
        if (speaker != SPEAKER_LOW_FREQUENCY && pan)
            out->gains[i] = (W * d->panTable[row][speaker] + spread) * D;
        else
            out->gains[i] = D;
    }
}
