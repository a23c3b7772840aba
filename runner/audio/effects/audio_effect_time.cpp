// Delay, reverb and tremolo.
#include "runner/audio/effects/audio_effects_time.h"

#include "runner/audio/mixer/float4.h"
#include "runner/audio/mixer/vval_hooks.h"
#include "runner/audio/mixer/vval_mix_wide.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Processes interleaved float samples in place with a feedback delay, a reverb of parallel combs
// followed by all-passes in series, and a tremolo driven by table oscillators. SetParam clamps
// incoming values and sets targets or coefficients, and Process moves the smoothed ones along with
// Step. Delay lines, filter stores and oscillator phases carry over from one Process call to the
// next, so blocks have to arrive in stream order. The vector loops repeat the scalar loops'
// operations and float roundings, which lets either handle a given frame.
constexpr double kMaxDelaySeconds = 5.0;
// Points per waveform table, covering one period. The end point is not stored, since LFO::Next
// wraps from the last entry to the first.
constexpr int32_t kShapeSize = 512;
constexpr int32_t kShapeCount = 5;

// Comb and all-pass lengths of even channels; odd channels add the stereo spread.
constexpr int32_t kCombLengths[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int32_t kAllPassLengths[4] = {556, 441, 341, 225};
// The first comb is 1116 samples long on an even channel and 1139 on an odd one, so the two sides
// do not echo in step. The lengths are in samples and do not follow the device rate.
constexpr int32_t kStereoSpread = 23;

// Sizes the stack arrays in Reverb1Effect::Process, so no more frames than this may go through the
// filters at once.
constexpr int32_t kReverbBlock = 256;

// Shared by all oscillators. A null entry is a table not built yet, which LFO::Next has to check
// for.
double* g_shapes[kShapeCount] = {};

// Four combs over the frames, each fed the input and adding its output to the frame's sum in
// comb order; the frames are taken in runs in which no comb's index wraps.
void RunCombs(CombFilter* combs, const float* in, float* sums, int32_t count) {
    float* at[4];
    double store[4], damp1[4], damp2[4], feedback[4];
    for (int32_t n = 0; n < 4; ++n) {
        store[n] = combs[n].filterStore;
        damp1[n] = combs[n].damp1;
        damp2[n] = combs[n].damp2;
        feedback[n] = combs[n].feedback;
    }
    for (int32_t f = 0; f < count;) {
        int32_t run = count - f;
        for (int32_t n = 0; n < 4; ++n) {
            // A comb at index 1100 of 1116 cuts a 256-frame block to a run of 16; the next pass of
            // the loop takes up to 240 frames with that comb back at index 0.
            run = std::min(run, int32_t(combs[n].buffer.size()) - combs[n].index);
            at[n] = combs[n].buffer.data() + combs[n].index;
        }
        for (int32_t t = 0; t < run; ++t) {
            float sum = sums[f + t];
            double x = in[f + t];
#pragma GCC unroll 4
            for (int32_t n = 0; n < 4; ++n) {
                float out = at[n][t];
                // The sample leaving the line is smoothed by a one-pole low-pass, scaled and
                // written back to the same place with the new input, so it returns after exactly
                // one buffer length. The sum takes the sample as it was before the smoothing.
                store[n] = out * damp2[n] + store[n] * damp1[n];
                at[n][t] = float(store[n] * feedback[n] + x);
                sum += out;
            }
            sums[f + t] = sum;
        }
        for (int32_t n = 0; n < 4; ++n) {
            combs[n].index += run;
            if (combs[n].index == int32_t(combs[n].buffer.size())) combs[n].index = 0;
        }
        f += run;
    }
    for (int32_t n = 0; n < 4; ++n)
        combs[n].filterStore = store[n];
}

// The eight combs of a channel as two runs of RunCombs give them, four combs to a group of
// lanes, for processors with AVX2; both groups' feedback chains go on side by side.
__attribute__((target("avx2"))) void RunCombsWide(CombFilter* combs, const float* in, float* sums,
                                                  int32_t count) {
    float* at[8];
    Double4 store[2], damp1[2], damp2[2], feedback[2];
    for (int32_t g = 0; g < 2; ++g) {
        const CombFilter* c = combs + 4 * g;
        store[g] = Double4{c[0].filterStore, c[1].filterStore, c[2].filterStore, c[3].filterStore};
        damp1[g] = Double4{c[0].damp1, c[1].damp1, c[2].damp1, c[3].damp1};
        damp2[g] = Double4{c[0].damp2, c[1].damp2, c[2].damp2, c[3].damp2};
        feedback[g] = Double4{c[0].feedback, c[1].feedback, c[2].feedback, c[3].feedback};
    }
    for (int32_t f = 0; f < count;) {
        int32_t run = count - f;
        for (int32_t n = 0; n < 8; ++n) {
            run = std::min(run, int32_t(combs[n].buffer.size()) - combs[n].index);
            at[n] = combs[n].buffer.data() + combs[n].index;
        }
        for (int32_t t = 0; t < run; ++t) {
            float sum = sums[f + t];
            double x = in[f + t];
#pragma GCC unroll 2
            for (int32_t g = 0; g < 2; ++g) {
                float** p = at + 4 * g;
                // Each comb has its own index and buffer, so the lanes are gathered from four
                // separate addresses and written back one by one.
                Float4 out = {p[0][t], p[1][t], p[2][t], p[3][t]};
                store[g] = __builtin_convertvector(out, Double4) * damp2[g] + store[g] * damp1[g];
                Float4 w = __builtin_convertvector(store[g] * feedback[g] + x, Float4);
                p[0][t] = w[0];
                p[1][t] = w[1];
                p[2][t] = w[2];
                p[3][t] = w[3];
                // Added one lane at a time in comb order. Float addition depends on its order, and
                // a horizontal sum could round differently from two RunCombs calls.
                sum += out[0];
                sum += out[1];
                sum += out[2];
                sum += out[3];
            }
            sums[f + t] = sum;
        }
        for (int32_t n = 0; n < 8; ++n) {
            combs[n].index += run;
            if (combs[n].index == int32_t(combs[n].buffer.size())) combs[n].index = 0;
        }
        f += run;
    }
    for (int32_t n = 0; n < 8; ++n)
        combs[n].filterStore = store[n / 4][n % 4];
}

// One all-pass over the frames, in place. An all-pass's output depends only on its input and
// its own line, so each of the chain runs over the block in turn; the frames are taken in runs
// in which the index does not wrap, whose frames are independent, four at a time.
void RunAllPass(AllPassFilter& pass, float* values, int32_t count) {
    const double feedback = pass.feedback;
    for (int32_t f = 0; f < count;) {
        int32_t run = std::min(count - f, int32_t(pass.buffer.size()) - pass.index);
        float* at = pass.buffer.data() + pass.index;
        float* v = values + f;
        int32_t t = 0;
        // Each frame of a run uses its own place in the line, so four can be loaded before any of
        // them is stored.
        for (; t + 4 <= run; t += 4) {
            Float4 x = Load4(at + t), in = Load4(v + t);
            Double4 y = __builtin_convertvector(x, Double4) * feedback +
                        __builtin_convertvector(in, Double4);
            Store4(at + t, __builtin_convertvector(y, Float4));
            Store4(v + t, x - in);
        }
        for (; t < run; ++t) {
            float x = at[t];
            // The order matters: the old sample is read first, then the line takes the input, and
            // only then is the input overwritten by the output, which is the old sample minus the
            // input.
            at[t] = float(x * feedback + v[t]);
            v[t] = x - v[t];
        }
        pass.index += run;
        if (pass.index == int32_t(pass.buffer.size())) pass.index = 0;
        f += run;
    }
}

// The channel's samples scaled into the combs' input.
void ReadReverbInput(const float* block, int32_t channels, int32_t j, int32_t count,
                     float* inputs) {
    // The float constant widened to double, which is not exactly 0.015; a plain double literal
    // would change the rounding of the input.
    constexpr double kInputGain = double(0.015f);
    int32_t f = 0;
    if (channels == 2) {
        for (; f + 4 <= count; f += 4) {
            Float4 a = Load4(block + 2 * f), b = Load4(block + 2 * f + 4);
            // a holds left and right of frames 0 and 1, b those of frames 2 and 3. Elements 0, 2,
            // 4 and 6 are the four left samples, the odd ones the right.
            Float4 c = j == 0 ? __builtin_shufflevector(a, b, 0, 2, 4, 6)
                              : __builtin_shufflevector(a, b, 1, 3, 5, 7);
            Double4 y = __builtin_convertvector(c, Double4) * kInputGain;
            Store4(inputs + f, __builtin_convertvector(y, Float4));
        }
    }
    for (; f < count; ++f)
        inputs[f] = float(block[int64_t(f) * channels + j] * kInputGain);
}

// The dry samples of the first `used` channels blended with their wet sums by each frame's mix.
void BlendReverb(float* block, int32_t channels, int32_t used, int32_t count, const double* mix,
                 const float (*wet)[kReverbBlock]) {
    int32_t f = 0;
    if (channels == 2) {
        for (; f + 2 <= count; f += 2) {
            Float4 sums = {wet[0][f], wet[1][f], wet[0][f + 1], wet[1][f + 1]};
            Double4 m = {mix[f], mix[f], mix[f + 1], mix[f + 1]};
            Double4 scaled = __builtin_convertvector(Load4(block + 2 * f), Double4) * (1.0 - m);
            // The dry part is rounded to float before the wet part is added, just as in the scalar
            // loop below, so an odd last frame is blended by the same arithmetic.
            Float4 dry = __builtin_convertvector(scaled, Float4);
            Double4 y =
                __builtin_convertvector(dry, Double4) + __builtin_convertvector(sums, Double4) * m;
            Store4(block + 2 * f, __builtin_convertvector(y, Float4));
        }
    }
    // Takes the odd last frame of a stereo block and every frame of other channel counts. Channels
    // from `used` upwards keep their dry samples.
    for (; f < count; ++f) {
        for (int32_t j = 0; j < used; ++j) {
            float& sample = block[int64_t(f) * channels + j];
            double m = mix[f];
            sample = float(double(float(sample * (1.0 - m))) + wet[j][f] * m);
        }
    }
}

void FreeShapes() {
    for (double*& table : g_shapes) {
        if (table) VVAL_Free(table);
        table = nullptr;
    }
}

double ShapeValue(int32_t shape, double x) {
    switch (shape) {
    case 0:
        return 1.0 - x;
    case 1:
        return x;
    case 2:
        // The phase shift starts the sine at its lowest point: x of 0 gives 0, 0.25 gives 0.5 and
        // 0.5 gives 1.
        return (std::sin(6.283185307179586 * x - 1.5707963267948966) + 1.0) / 2.0;
    case 3:
        return x < 0.5 ? 0.0 : 1.0;
    default:
        return x < 0.5 ? 2.0 * x : 2.0 - 2.0 * x;
    }
}

// Builds the tables still missing; a failed allocation stops there until the next try.
void BuildShapes() {
    static bool registered = false;
    for (int32_t s = 0; s < kShapeCount; ++s) {
        if (g_shapes[s]) continue;
        auto* table = static_cast<double*>(VVAL_Allocator().alloc(sizeof(double) * kShapeSize));
        if (!table) return;
        for (int32_t i = 0; i < kShapeSize; ++i)
            table[i] = ShapeValue(s, double(i) / kShapeSize);
        g_shapes[s] = table;
        // Registered after the first table succeeds and only once, even when a later call builds
        // the remaining tables. FreeShapes walks the whole array, so it covers those too.
        if (!registered) {
            registered = true;
            std::atexit(FreeShapes);
        }
    }
}

// A shape parameter truncated to an integer; out-of-range values stay out of range.
int32_t ShapeParam(double value) {
    // Converting a NaN or a huge double to int32_t is undefined, so NaN becomes 0 and the rest is
    // limited to -1..5 before the cast. LFO::SetShape then brings it into 0..4: 2.9 gives shape 2,
    // and 1e12 becomes 5 and then 4.
    if (std::isnan(value)) return 0;
    return int32_t(std::clamp(std::trunc(value), -1.0, double(kShapeCount)));
}

} // namespace

DelayLine::~DelayLine() {
    if (m_positions) VVAL_Free(m_positions);
}

void DelayLine::Resize(int32_t channels, int32_t frames) {
    int32_t c = std::max(channels, 1);
    // The position array only grows; with fewer channels the larger one is kept. A new array
    // starts at zero, while a kept one holds its old positions until the modulo below fits them to
    // the new length.
    if (!m_positions || m_positionCapacity < c) {
        if (m_positions) VVAL_Free(m_positions);
        m_positions = static_cast<int32_t*>(VVAL_Alloc(sizeof(int32_t) * size_t(c)));
        std::memset(m_positions, 0, sizeof(int32_t) * size_t(c));
        m_positionCapacity = c;
    }
    // At least one frame is requested so that the modulo below does not divide by zero.
    AudioBuffer::Resize(c, std::max(frames, 1));
    // The line is silent again; a shorter one keeps each write position inside it.
    for (int32_t j = 0; j < c; ++j)
        m_positions[j] %= Frames();
}

DelayEffect::DelayEffect(const double* params, AudioDeviceFormat format)
    : m_time(AudioEffect_Clamp(params[1], 0.0, kMaxDelaySeconds)),
      m_feedback(AudioEffect_Clamp(params[2], 0.0, 1.0)),
      m_mix(AudioEffect_Clamp(params[3], 0.0, 1.0)) {
    SetBypassParam(params[0]);
    OnSampleRateChanged(format);
}

void DelayEffect::OnSampleRateChanged(AudioDeviceFormat format) {
    // One frame more than the longest delay, for example 240001 at 48000 Hz, so a read five
    // seconds back still lands inside the line. The line and m_rate must change together, because
    // Process turns seconds into frames with m_rate.
    m_line.Resize(format.channels, 1 + int32_t(kMaxDelaySeconds) * format.sampleRate);
    m_rate = format.sampleRate;
}

void DelayEffect::Process(float* samples, int32_t channels, int32_t frames) {
    int32_t length = m_line.Frames();
    int32_t* pos = m_line.Positions();
    float* line = m_line.Data();
    int64_t stride = m_line.Channels();
    // Channels beyond the line's (a pass before the device change reaches the effect) pass
    // through untouched.
    int32_t lineChannels = std::min(channels, m_line.Channels());
    // The block path runs only when nothing is gliding. When it declines it has changed nothing,
    // so the loop below starts from the same state.
    if (ProcessSettled(samples, channels, frames)) return;
    for (int32_t f = 0; f < frames; ++f) {
        m_time.Step();
        m_feedback.Step();
        m_mix.Step();
        // Bypass only sets the mix to 0. The line is still fed, so the echoes are up to date when
        // bypass ends.
        double t = m_time.current, fb = m_feedback.current, m = m_bypass ? 0.0 : m_mix.current;
        double d = double(m_rate) * t;
        // The delay in frames is split into a whole part and a fraction. For d of 100.25 the reads
        // are 100 and 101 frames behind the write position, and y is the nearer sample plus a
        // quarter of the difference to the older one.
        int32_t i = int32_t(d);
        float* frame = samples + int64_t(f) * channels;
        for (int32_t j = 0; j < lineChannels; ++j) {
            float x = frame[j];
            // The delay is shorter than the line, so one wrap brings a read point into it.
            int32_t r0 = pos[j] - i;
            if (r0 < 0) r0 += length;
            int32_t r1 = r0 - 1;
            if (r1 < 0) r1 += length;
            float a = line[j + r0 * stride];
            float b = line[j + r1 * stride];
            // pos names the frame written last, so it moves on before the write. A delay of 0
            // therefore reads the previous frame's entry, not the current input.
            if (++pos[j] == length) pos[j] = 0;
            float y = float(double(b - a) * (d - i) + a);
            line[j + pos[j] * stride] = float(y * fb + x);
            frame[j] = float(double(float(x * (1.0 - m))) + y * m);
        }
    }
}

// Handles the whole block in contiguous runs and returns true, or returns false so that Process
// goes frame by frame. It needs parameters at rest, as many channels as the line has, and a delay
// that keeps the reads clear of the block's writes.
bool DelayEffect::ProcessSettled(float* samples, int32_t channels, int32_t frames) {
    if (m_time.remaining > 0 || m_feedback.remaining > 0 || m_mix.remaining > 0) return false;
    int32_t length = m_line.Frames();
    int32_t* pos = m_line.Positions();
    if (channels != m_line.Channels()) return false;
    // Whole interleaved frames are read and written at once, which needs one common position.
    // Positions can drift apart when an earlier block had fewer channels than the line, as Process
    // moves only the channels it handles.
    for (int32_t j = 1; j < channels; ++j)
        if (pos[j] != pos[0]) return false;
    double t = m_time.target;
    double d = double(m_rate) * t;
    // For a block of 512 frames the test below asks for i of at least 514, and for i + 514 to be
    // less than the line's length. The second part keeps the writes from running round the ring
    // into frames still to be read.
    int32_t i = int32_t(d);
    // Reads lie further back than the block reaches, so none of them sees the block's writes.
    if (int64_t(i) <= int64_t(frames) + 1 || int64_t(i) + frames + 2 >= length) return false;
    // Stepping waits until every check has passed, because after a false return Process does the
    // stepping itself.
    m_time.Step();
    m_feedback.Step();
    m_mix.Step();
    double fb = m_feedback.current, m = m_bypass ? 0.0 : m_mix.current;
    double fraction = d - i;
    float* line = m_line.Data();
    int32_t p = pos[0];
    for (int32_t f = 0; f < frames;) {
        int32_t r0 = p - i;
        if (r0 < 0) r0 += length;
        int32_t r1 = r0 - 1;
        if (r1 < 0) r1 += length;
        int32_t w = p + 1 == length ? 0 : p + 1;
        // The run ends at the first wrap of either read point or the write point, so all three
        // stay contiguous in memory and can be walked with one index across all channels.
        int32_t run = std::min({frames - f, length - r0, length - r1, length - w});
        const float* a = line + int64_t(r0) * channels;
        const float* b = line + int64_t(r1) * channels;
        float* written = line + int64_t(w) * channels;
        float* frame = samples + int64_t(f) * channels;
        int64_t k = 0;
        for (; k + 4 <= int64_t(run) * channels; k += 4) {
            Float4 x = Load4(frame + k), older = Load4(a + k);
            Double4 blend = __builtin_convertvector(Load4(b + k) - older, Double4) * fraction +
                            __builtin_convertvector(older, Double4);
            Float4 y = __builtin_convertvector(blend, Float4);
            Double4 fed =
                __builtin_convertvector(y, Double4) * fb + __builtin_convertvector(x, Double4);
            Store4(written + k, __builtin_convertvector(fed, Float4));
            Double4 dry = __builtin_convertvector(x, Double4) * (1.0 - m);
            Double4 out = __builtin_convertvector(__builtin_convertvector(dry, Float4), Double4) +
                          __builtin_convertvector(y, Double4) * m;
            Store4(frame + k, __builtin_convertvector(out, Float4));
        }
        for (; k < int64_t(run) * channels; ++k) {
            float x = frame[k];
            float y = float(double(b[k] - a[k]) * fraction + a[k]);
            written[k] = float(y * fb + x);
            frame[k] = float(double(float(x * (1.0 - m))) + y * m);
        }
        // Lands on the last frame written. From the line's last frame, a run of 10 writes frames 0
        // to 9 and leaves p at 9.
        p = int32_t((int64_t(p) + run) % length);
        f += run;
    }
    for (int32_t j = 0; j < channels; ++j)
        pos[j] = p;
    return true;
}

void DelayEffect::SetParam(int32_t index, double value) {
    switch (index) {
    case 0:
        SetBypassParam(value);
        break;
    case 1:
        m_time.SetTarget(AudioEffect_Clamp(value, 0.0, kMaxDelaySeconds));
        break;
    case 2:
        m_feedback.SetTarget(AudioEffect_Clamp(value, 0.0, 1.0));
        break;
    case 3:
        m_mix.SetTarget(AudioEffect_Clamp(value, 0.0, 1.0));
        break;
    default:
        break;
    }
}

Reverb1Effect::Reverb1Effect(const double* params) : m_mix(AudioEffect_Clamp(params[3], 0.0, 1.0)) {
    // State for eight channels is laid out up front, eight combs and four all-passes per channel,
    // whatever the device has. Process finds channel j's filters at 8 * j and 4 * j.
    for (int32_t ch = 0; ch < 8; ++ch) {
        int32_t spread = (ch % 2) * kStereoSpread;
        for (int32_t k = 0; k < 8; ++k)
            m_combs[8 * ch + k].buffer.assign(size_t(kCombLengths[k] + spread), 0.0f);
        for (int32_t k = 0; k < 4; ++k)
            m_allPasses[4 * ch + k].buffer.assign(size_t(kAllPassLengths[k] + spread), 0.0f);
    }
    SetBypassParam(params[0]);
    SetSize(params[1]);
    SetDamp(params[2]);
}

void Reverb1Effect::SetSize(double size) {
    // Maps 0..1 to a feedback of about 0.7 to 0.98, so 0.5 gives 0.84. Staying below 1 makes the
    // echoes die away even at full size.
    m_roomSize = AudioEffect_Clamp(size, 0.0, 1.0) * double(0.28f) + double(0.7f);
    for (CombFilter& comb : m_combs)
        comb.feedback = AudioEffect_Clamp(m_roomSize, 0.0, 1.0);
}

void Reverb1Effect::SetDamp(double damp) {
    m_damp = AudioEffect_Clamp(damp, 0.0, 1.0) * double(0.4f);
    for (CombFilter& comb : m_combs) {
        comb.damp1 = AudioEffect_Clamp(m_damp, 0.0, 1.0);
        // The two weights add up to 1, so the low-pass leaves steady levels alone and the loop
        // gain there is just the feedback. A damp of 0.5 gives weights of about 0.2 and 0.8.
        comb.damp2 = 1.0 - comb.damp1;
    }
}

void Reverb1Effect::Process(float* samples, int32_t channels, int32_t frames) {
    // A filter's output depends only on its own state and its input, so each filter runs over a
    // block of frames in turn rather than all filters frame by frame.
    int32_t used = std::min(channels, 8);
    double mix[kReverbBlock];
    float inputs[kReverbBlock];
    float wet[8][kReverbBlock];
    for (int32_t first = 0; first < frames; first += kReverbBlock) {
        int32_t count = std::min(kReverbBlock, frames - first);
        // The mix is stepped once per frame and kept for the block, because the channels are
        // handled one after another and must all blend with the same value. Bypass sets it to 0
        // while the filters go on running.
        for (int32_t f = 0; f < count; ++f) {
            m_mix.Step();
            mix[f] = m_bypass ? 0.0 : m_mix.current;
        }
        float* block = samples + int64_t(first) * channels;
        for (int32_t j = 0; j < used; ++j) {
            ReadReverbInput(block, channels, j, count, inputs);
            float* sums = wet[j];
            std::fill(sums, sums + count, 0.0f);
            // The wide version uses AVX2 instructions and must not be reached without this check.
            // The other branch adds combs 0 to 3 and then 4 to 7 to the same sums, which is the
            // same order.
            if (VVAL_MixWideEnabled()) {
                RunCombsWide(m_combs + 8 * j, inputs, sums, count);
            } else {
                RunCombs(m_combs + 8 * j, inputs, sums, count);
                RunCombs(m_combs + 8 * j + 4, inputs, sums, count);
            }
            // The all-passes are chained: each one rewrites the sums that the next one reads.
            for (int32_t k = 0; k < 4; ++k)
                RunAllPass(m_allPasses[4 * j + k], sums, count);
        }
        // A channel's blend touches only its own samples, which no later channel reads.
        BlendReverb(block, channels, used, count, mix, wet);
    }
}

void Reverb1Effect::SetParam(int32_t index, double value) {
    switch (index) {
    case 0:
        SetBypassParam(value);
        break;
    case 1:
        SetSize(value);
        break;
    case 2:
        SetDamp(value);
        break;
    case 3:
        m_mix.SetTarget(AudioEffect_Clamp(value, 0.0, 1.0));
        break;
    default:
        break;
    }
}

LFO::LFO() {
    // Tables that an earlier attempt could not allocate are tried again whenever an oscillator is
    // constructed.
    BuildShapes();
}

double LFO::Next() {
    const double* table = g_shapes[m_shape];
    // Without a table the gain is a constant 1 and the phase stands still, so the tremolo leaves
    // the level unchanged.
    if (!table) return 1.0;
    double p = m_phase * kShapeSize;
    int32_t i = int32_t(p);
    double f = p - i;
    double t0 = table[i >= kShapeSize ? i - kShapeSize : i];
    // Past the last entry the neighbour is entry 0: phase 0.999 gives p of 511.488, which blends
    // entries 511 and 0. The jump of a sawtooth is thus spread over one table step.
    double t1 = table[i + 1 >= kShapeSize ? i + 1 - kShapeSize : i + 1];
    m_phase += m_increment;
    while (m_phase >= 1.0)
        m_phase -= 1.0;
    return t0 + (t1 - t0) * f;
}

void LFO::SetFrequency(double frequency) {
    m_frequency = AudioEffect_Clamp(frequency, 0.0, 20.0);
    // The increment is the part of a period covered per frame, so 5 Hz at 48000 Hz takes 9600
    // frames per period. It depends on both values, and SetRate recomputes it as well.
    m_increment = m_frequency / m_rate;
}

void LFO::SetRate(int32_t rate) {
    m_rate = rate;
    m_increment = m_frequency / rate;
}

void LFO::SetPhase(double phase, bool withOffset) {
    if (withOffset) phase += m_offset;
    // Keeps the phase within 0..1, where Next expects it: 1.25 becomes 0.25 and -0.25 becomes
    // 0.75.
    double fraction = phase - std::trunc(phase);
    m_phase = fraction < 0.0 ? fraction + 1.0 : fraction;
}

void LFO::SetOffset(double offset) {
    // Moves the phase by the change in offset only, so a running oscillator keeps its place. At
    // phase 0.9, going from offset 0 to 0.5 gives 1.4, which wraps to 0.4.
    m_phase += offset - m_offset;
    while (m_phase >= 1.0)
        m_phase -= 1.0;
    while (m_phase < 0.0)
        m_phase += 1.0;
    m_offset = offset;
}

void LFO::SetShape(int32_t shape) {
    m_shape = std::clamp(shape, 0, kShapeCount - 1);
}

TremoloEffect::TremoloEffect(const double* params, AudioDeviceFormat format) {
    for (LFO& lfo : m_oscillators)
        lfo.SetRate(format.sampleRate);
    // Every oscillator is started from the first one's phase plus its own offset, so the channels
    // begin in step.
    double phase = m_oscillators[0].Phase();
    for (LFO& lfo : m_oscillators)
        lfo.SetPhase(phase, true);
    SetBypassParam(params[0]);
    for (LFO& lfo : m_oscillators)
        lfo.SetFrequency(AudioEffect_Clamp(params[1], 0.0, 20.0));
    SetOffset(params[3]);
    for (LFO& lfo : m_oscillators)
        lfo.SetShape(ShapeParam(params[4]));
    m_intensity.Jump(AudioEffect_Clamp(params[2], 0.0, 1.0));
}

void TremoloEffect::SetOffset(double offset) {
    offset = AudioEffect_Clamp(offset, 0.0, 1.0);
    // Only odd channels are shifted, which puts the right side of a stereo pair behind or ahead of
    // the left; an offset of 0.5 is half a period.
    for (int32_t j = 1; j < 8; j += 2)
        m_oscillators[j].SetOffset(offset);
}

void TremoloEffect::OnSampleRateChanged(AudioDeviceFormat format) {
    for (LFO& lfo : m_oscillators)
        lfo.SetRate(format.sampleRate);
    // Process advances only the oscillators of channels in use, so the others may lag behind.
    // Restarting all of them from the first one's phase lines them up again for a device with more
    // channels.
    double phase = m_oscillators[0].Phase();
    for (LFO& lfo : m_oscillators)
        lfo.SetPhase(phase, true);
}

void TremoloEffect::Process(float* samples, int32_t channels, int32_t frames) {
    int32_t used = std::min(channels, 8);
    for (int32_t f = 0; f < frames; ++f) {
        m_intensity.Step();
        double a = m_intensity.current;
        float* frame = samples + int64_t(f) * channels;
        for (int32_t j = 0; j < used; ++j) {
            // The oscillator is advanced even in bypass, so the wave goes on from the right place
            // afterwards.
            double g = m_oscillators[j].Next();
            // Intensity a blends the dry sample with the modulated one: with a of 0.5 and g of 0.2
            // the sample is scaled by 0.5 + 0.1 = 0.6. At a of 0 the wave has no effect.
            if (!m_bypass) frame[j] = float(double(float((1.0 - a) * frame[j])) + frame[j] * g * a);
        }
    }
}

void TremoloEffect::SetParam(int32_t index, double value) {
    switch (index) {
    case 0:
        SetBypassParam(value);
        break;
    case 1:
        // All eight oscillators change together, used or not, so they keep the same speed.
        // SetFrequency does the clamping to 0..20.
        for (LFO& lfo : m_oscillators)
            lfo.SetFrequency(value);
        break;
    case 2:
        m_intensity.target = AudioEffect_Clamp(value, 0.0, 1.0);
        break;
    case 3:
        SetOffset(value);
        break;
    case 4:
        for (LFO& lfo : m_oscillators)
            lfo.SetShape(ShapeParam(value));
        break;
    default:
        break;
    }
}
