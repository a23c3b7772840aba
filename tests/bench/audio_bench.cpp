// The mix pass: 128 looping voices, half 16-bit mono at 44100 Hz and half 16-bit stereo at
// 22050 Hz (what decoded Ogg Vorbis becomes), all resampled to a 48000 Hz stereo float device,
// panned from different places and split over two buses, with a low-pass filter and a delay on
// the second bus and a reverb on the main bus. "Realtime" is the seconds of audio mixed per
// second of CPU; the goal is at least 200.
#include "runner/audio/effects/audio_bus_manager.h"
#include "runner/audio/effects/audio_effects.h"
#include "runner/audio/mixer/vval.h"
#include "runner/audio/mixer/vval_device.h"
#include "runner/audio/mixer/vval_mix.h"
#include "runner/audio/sounds/audio_emitter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kVoices = 128;
constexpr int32_t kPeriod = 1024;

void BM_MixPass(benchmark::State& state) {
    ALCdevice_struct device;
    device.format = AL_FORMAT_STEREO_FLOAT32;
    VVAL_SetupChannelLayout(&device);
    VVAL_Context* context = vvalcCreateContext(&device);
    vvalcMakeContextCurrent(context);
    AudioBusManager buses;
    Audio_SetBusManager(&buses);
    MixBus* second = buses.FindBus(buses.CreateBus());
    second->SetGain(0.5);
    // A bus runs its effects while an emitter is routed to it.
    AudioEmitter emitter;
    buses.AttachEmitter(&emitter, second);
    const double lowPass[] = {0, 2000.0, 1.0};
    const double delay[] = {0, 0.25, 0.3, 0.4};
    const double reverb[] = {0, 0.7, 0.3, 0.25};
    second->SetSlotEffect(0, buses.FindEffect(buses.CreateEffect(AUDIO_EFFECT_LPF2, lowPass)));
    second->SetSlotEffect(1, buses.FindEffect(buses.CreateEffect(AUDIO_EFFECT_DELAY, delay)));
    buses.MainBus()->SetSlotEffect(
        0, buses.FindEffect(buses.CreateEffect(AUDIO_EFFECT_REVERB1, reverb)));

    std::vector<int16_t> mono(44100), stereo(2 * 22050);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = int16_t(8000 * std::sin(double(i) * 0.031));
    for (size_t i = 0; i < stereo.size(); ++i)
        stereo[i] = int16_t(8000 * std::sin(double(i) * 0.017));
    uint32_t buffers[2];
    vvalGenBuffers(2, buffers);
    vvalBufferData(buffers[0], AL_FORMAT_MONO16, mono.data(), int32_t(mono.size() * 2), 44100);
    vvalBufferData(buffers[1], AL_FORMAT_STEREO16, stereo.data(), int32_t(stereo.size() * 2),
                   22050);
    std::vector<uint32_t> sources(kVoices);
    vvalGenSources(kVoices, sources.data());
    for (int i = 0; i < kVoices; ++i) {
        uint32_t s = sources[size_t(i)];
        vvalSourcei(s, AL_BUFFER, int32_t(buffers[i % 2]));
        vvalSourcei(s, AL_LOOPING, 1);
        vvalSourcef(s, AL_PITCH, 0.8f + 0.004f * float(i));
        vvalSource3f(s, AL_POSITION, float(i % 16) - 8.0f, 0.0f, float(i / 16) - 4.0f);
        if (i % 4 == 0) vvalSetSourceBus(s, second);
        vvalSourcePlay(s);
    }
    std::vector<float> out(size_t(kPeriod) * 2);
    for (auto _ : state) {
        VVAL_MixDevice(&device, out.data(), kPeriod, true);
        VVAL_AdvanceSources(&device, kPeriod);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["Realtime"] = benchmark::Counter(
        double(kPeriod) / 48000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    Audio_SetBusManager(nullptr);
    vvalcMakeContextCurrent(nullptr);
    vvalcDestroyContext(context);
}

BENCHMARK(BM_MixPass)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
