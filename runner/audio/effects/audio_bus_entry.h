// The sound manager's entry points for buses, effects, the device format, decibels and the
// debug data of the layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One row of the layer's source list for the audio debug view.
struct SourceDebugRow {
    int32_t sourceId = 0;
    // -1 without a buffer.
    int32_t bufferId = -1;
    std::string bufferName;
    int32_t buffersProcessed = 0;
    int32_t buffersQueued = 0;
    int32_t gain = 0;
    int32_t position = 0;
    float fraction = 0.0f;
    // 0 initial, 1 playing, 2 paused, 3 stopped.
    int32_t state = 0;
};

int32_t VVAL_BusCreate();
void VVAL_BusDestroy(int32_t busId);
void VVAL_BusClearEmitters(int32_t busId);
// The index of every active emitter routed to the bus, in emitter-table order.
void VVAL_BusGetEmitters(int32_t busId, std::vector<int32_t>* out);
int32_t VVAL_BusGetEmitterCount(int32_t busId);
// Parameter 0 bypass, 1 gain; 0, or 1 without a bus.
int32_t VVAL_BusGetParam(int32_t busId, int32_t param, double* out);
void VVAL_BusSetParam(int32_t busId, int32_t param, double value);
// 0 when the effect went into the slot; not 0 without a bus or effect.
int32_t VVAL_BusSetEffect(int32_t busId, int32_t slot, int32_t effectId);
// Empties the slot; the id of the effect it held, or -1.
int32_t VVAL_BusTakeEffect(int32_t busId, int32_t slot);

int32_t VVAL_EffectCreate(int32_t type, const double* params);
void VVAL_EffectDestroy(int32_t effectId);
void VVAL_EffectSetParam(int32_t effectId, int32_t index, double value);
// The EQ effect holds the band effect weakly in its slot.
void VVAL_EffectSetBand(int32_t effectId, int32_t slot, int32_t bandId);

int32_t VVAL_GetDeviceSampleRate();
// Channel count in the high 32 bits, sample rate in the low; 0 without a device.
int64_t Audio_GetDeviceFormat();
double VVAL_DbToLin(double x);
double VVAL_LinToDb(double x);

int32_t VVAL_GetSourceCount();
// 1 without a context.
int32_t VVAL_GetSourceDebugInfo(std::vector<SourceDebugRow>* rows);
// The number of active emitters; the last slot that is not empty (-1 for none) and the table size.
int32_t VVAL_EmitterCounts(int32_t* highest, int32_t* slots);
