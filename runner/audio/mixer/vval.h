// The audio layer: one current context with its listener, sources that play buffers or queues
// of buffers, and buffers that describe sample data in place. Enumerant values follow the
// OpenAL 1.1 headers; every source, buffer and listener operation takes the context lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct ALCdevice_struct;
struct MixBus;

enum : int32_t {
    AL_NO_ERROR = 0,
    AL_INVALID_NAME = 0xA001,
    AL_INVALID_ENUM = 0xA002,
    AL_INVALID_VALUE = 0xA003,

    AL_INITIAL = 0x1011,
    AL_PLAYING = 0x1012,
    AL_PAUSED = 0x1013,
    AL_STOPPED = 0x1014,

    AL_SOURCE_RELATIVE = 0x202,
    AL_CONE_INNER_ANGLE = 0x1001,
    AL_CONE_OUTER_ANGLE = 0x1002,
    AL_PITCH = 0x1003,
    AL_POSITION = 0x1004,
    AL_DIRECTION = 0x1005,
    AL_VELOCITY = 0x1006,
    AL_LOOPING = 0x1007,
    AL_BUFFER = 0x1009,
    AL_GAIN = 0x100A,
    AL_MIN_GAIN = 0x100D,
    AL_MAX_GAIN = 0x100E,
    AL_ORIENTATION = 0x100F,
    AL_SOURCE_STATE = 0x1010,
    AL_BUFFERS_QUEUED = 0x1015,
    AL_BUFFERS_PROCESSED = 0x1016,
    VVAL_LOOP_START = 0x1018,
    VVAL_LOOP_END = 0x1019,
    AL_REFERENCE_DISTANCE = 0x1020,
    AL_ROLLOFF_FACTOR = 0x1021,
    AL_CONE_OUTER_GAIN = 0x1022,
    AL_MAX_DISTANCE = 0x1023,
    AL_SEC_OFFSET = 0x1024,
    AL_SAMPLE_OFFSET = 0x1025,
    AL_BYTE_OFFSET = 0x1026,
    AL_SOURCE_TYPE = 0x1027,
    AL_UNDETERMINED = 0x1030,
    AL_FREQUENCY = 0x2001,
    AL_BITS = 0x2002,
    AL_CHANNELS = 0x2003,
    AL_SIZE = 0x2004,
    AL_DOPPLER_FACTOR = 0xC000,
    AL_DISTANCE_MODEL = 0xD000,
    AL_INVERSE_DISTANCE = 0xD001,
    AL_INVERSE_DISTANCE_CLAMPED = 0xD002,
    AL_LINEAR_DISTANCE = 0xD003,
    AL_LINEAR_DISTANCE_CLAMPED = 0xD004,
    AL_EXPONENT_DISTANCE = 0xD005,
    AL_EXPONENT_DISTANCE_CLAMPED = 0xD006,
    VVAL_INVERSE_DISTANCE_FADE = 0xD007,
    VVAL_EXPONENT_DISTANCE_FADE = 0xD008,
    VVAL_NON_SPATIAL = 0xE000,

    AL_FORMAT_MONO8 = 0x1100,
    AL_FORMAT_MONO16 = 0x1101,
    AL_FORMAT_STEREO8 = 0x1102,
    AL_FORMAT_STEREO16 = 0x1103,
    AL_FORMAT_QUAD8 = 0x1204,
    AL_FORMAT_QUAD16 = 0x1205,
    AL_FORMAT_QUAD32 = 0x1206,
    AL_FORMAT_REAR8 = 0x1207,
    AL_FORMAT_REAR16 = 0x1208,
    AL_FORMAT_REAR32 = 0x1209,
    AL_FORMAT_51CHN8 = 0x120A,
    AL_FORMAT_51CHN16 = 0x120B,
    AL_FORMAT_51CHN32 = 0x120C,
    AL_FORMAT_61CHN8 = 0x120D,
    AL_FORMAT_61CHN16 = 0x120E,
    AL_FORMAT_61CHN32 = 0x120F,
    AL_FORMAT_71CHN8 = 0x1210,
    AL_FORMAT_71CHN16 = 0x1211,
    AL_FORMAT_71CHN32 = 0x1212,
    AL_FORMAT_QUAD8_LOKI = 0x10004,
    AL_FORMAT_QUAD16_LOKI = 0x10005,
    AL_FORMAT_MONO_FLOAT32 = 0x10010,
    AL_FORMAT_STEREO_FLOAT32 = 0x10011,
    AL_FORMAT_MONO_DOUBLE_EXT = 0x10012,
    AL_FORMAT_STEREO_DOUBLE_EXT = 0x10013,
};

// Bytes per sample and channels of a format; 0 for both when unknown.
int32_t VVAL_FormatBytes(int32_t format);
int32_t VVAL_FormatChannels(int32_t format);

struct VVAL_Buffer {
    VVAL_Buffer* next = nullptr;
    VVAL_Buffer* prev = nullptr;
    VVAL_Buffer* queueNext = nullptr;
    VVAL_Buffer* queuePrev = nullptr;
    const void* data = nullptr;
    int32_t size = 0;
    int32_t format = 0;
    int32_t frequency = 0;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    uint32_t length = 0;
    uint32_t flags = 0;
    uint32_t id = 0;
    std::string name;
};

constexpr uint32_t VVAL_BUFFER_OWNS_DATA = 1;

// One gain per output channel (device channel order) and the Doppler pitch factor.
struct VVAL_SourceGains {
    float gains[9] = {};
    float dopplerPitch = 0.0f;
};

struct VVAL_Source {
    VVAL_Source* next = nullptr;
    VVAL_Source* prev = nullptr;
    VVAL_Buffer* queueHead = nullptr;
    VVAL_Buffer* queueTail = nullptr;
    uint32_t buffersQueued = 0;
    uint32_t buffersProcessed = 0;
    uint32_t listenerMask = 1;
    uint32_t id = 0;
    uint32_t state = AL_INITIAL;
    uint8_t freshStart = 0;
    uint8_t nonSpatial = 0;
    VVAL_SourceGains previousGains;
    int64_t playStamp = 0;
    int32_t firstPeriodFrames = 0;
    float pitch = 1.0f;
    float appliedGain = 1.0f;
    float gain = 1.0f;
    float coneOuterGain = 0.0f;
    float minGain = 0.0f;
    float maxGain = 1.0f;
    float coneInnerAngle = 360.0f;
    float coneOuterAngle = 360.0f;
    float referenceDistance = 1.0f;
    float maxDistance = 3.4028235e38f;
    float rolloffFactor = 1.0f;
    float position[3] = {};
    float velocity[3] = {};
    float direction[3] = {};
    uint8_t relative = 0;
    uint8_t looping = 0;
    int32_t distanceModel = AL_INVERSE_DISTANCE_CLAMPED;
    uint32_t sampleOffset = 0;
    uint32_t fraction = 0;
    float dopplerFactor = 1.0f;
    VVAL_Buffer* currentBuffer = nullptr;
    int32_t sourceType = AL_UNDETERMINED;
    float dopplerPitch = 0.0f;
    MixBus* bus = nullptr;
};

struct VVAL_Context {
    float listenerPosition[3] = {0, 0, 0};
    float listenerVelocity[3] = {0, 0, 0};
    float listenerUp[3] = {0, 1, 0};
    float listenerAt[3] = {0, 0, -1};
    float listenerGain = 1.0f;
    float dopplerFactor = 1.0f;
    float dopplerVelocity = 1.0f;
    float speedOfSound = 343.3f;
    // The mask the next play gives its source; threads that play beside the main thread read it.
    std::atomic<uint32_t> listenerMask{1};
    void* lock = nullptr;
    VVAL_Source* sourceHead = nullptr;
    VVAL_Source* sourceTail = nullptr;
    uint32_t nextSourceId = 1;
    VVAL_Source* freeSources = nullptr;
    VVAL_Buffer* bufferHead = nullptr;
    VVAL_Buffer* bufferTail = nullptr;
    uint32_t nextBufferId = 1;
    ALCdevice_struct* device = nullptr;
};

// Context and listener.
VVAL_Context* vvalcCreateContext(ALCdevice_struct* device);
void vvalcDestroyContext(VVAL_Context* context);
bool vvalcMakeContextCurrent(VVAL_Context* context);
VVAL_Context* vvalcGetCurrentContext();
ALCdevice_struct* vvalcGetContextsDevice(VVAL_Context* context);
void vvalcSetContextsDevice(VVAL_Context* context, ALCdevice_struct* device);
void vvalSetListenerMask(uint32_t mask);
void vvalDistanceModel(int32_t model);
void vvalListener3f(int32_t param, float x, float y, float z);
void vvalListenerf(int32_t param, float value);
void vvalListenerfv(int32_t param, const float* values);
// The last error, reset to AL_NO_ERROR.
int32_t Audio_GetALError();
// Stores an error code, replacing any earlier one.
void VVAL_SetError(int32_t code);

// Sources.
void vvalGenSources(int32_t count, uint32_t* ids);
void vvalDeleteSources(int32_t count, const uint32_t* ids);
void vvalSourcePlay(uint32_t id);
// vvalSourcePlay with the listener mask given instead of the context's current one, which it
// leaves alone: for threads that play sources beside the main thread.
void vvalSourcePlayMasked(uint32_t id, uint32_t mask);
void vvalSourcePause(uint32_t id);
void vvalSourceStop(uint32_t id);
void vvalSourcei(uint32_t id, int32_t param, int32_t value);
void vvalSourcef(uint32_t id, int32_t param, float value);
void vvalSource3f(uint32_t id, int32_t param, float x, float y, float z);
void vvalSourced(uint32_t id, int32_t param, double seconds);
void vvalGetSourcei(uint32_t id, int32_t param, int32_t* out);
void vvalGetSourcef(uint32_t id, int32_t param, float* out);
void vvalSourceQueueBuffers(uint32_t id, int32_t count, const uint32_t* buffers);
void vvalSourceUnqueueBuffers(uint32_t id, int32_t count, uint32_t* buffers);
void vvalSetSourceBus(uint32_t id, MixBus* bus);
void vvalSetSourceListenerMask(uint32_t id, uint32_t mask);

// Buffers.
void vvalGenBuffers(int32_t count, uint32_t* ids);
void vvalDeleteBuffers(int32_t count, const uint32_t* ids);
void vvalBufferData(uint32_t id, int32_t format, const void* data, int32_t size, int32_t frequency);
void vvalBufferOwnData(uint32_t id);
bool vvalIsBuffer(uint32_t id);
void vvalGetBufferi(uint32_t id, int32_t param, int32_t* out);
void vvalSetBufferName(uint32_t id, const char* text);

// Timing globals: the update time of the sound manager's frame and the time of the last mix
// pass, in nanoseconds.
extern std::atomic<int64_t> g_VVAL_UpdateTime;
extern std::atomic<int64_t> g_VVAL_MixerClock;
// Now in nanoseconds on the runner's clock.
int64_t VVAL_NowNs();

// One source as the overlay's audio window shows it.
struct VVAL_SourceInfo {
    uint32_t source = 0;
    int32_t buffer = -1; // the buffer playing, -1 for none
    std::string name = "none";
    int32_t processed = 0;
    int32_t queued = 0;
    int32_t gain = 0; // x 65535
    uint32_t position = 0;
    float fraction = 0; // of the buffer's length
    int32_t state = 0;  // 0 initial, 1 playing, 2 paused, 3 stopped
};
// Every source of the current context, copied under its lock; empty without a context.
std::vector<VVAL_SourceInfo> VVAL_SourceSnapshot();

// Look-ups in the current context; the caller holds the context lock.
VVAL_Source* VVAL_FindSource(VVAL_Context* context, uint32_t id);
VVAL_Buffer* VVAL_FindBuffer(VVAL_Context* context, uint32_t id);

// Holds the current context's lock for a scope; nothing without a context.
class VVAL_ContextLock {
  public:
    explicit VVAL_ContextLock(VVAL_Context* context);
    ~VVAL_ContextLock();
    VVAL_ContextLock(const VVAL_ContextLock&) = delete;
    VVAL_ContextLock& operator=(const VVAL_ContextLock&) = delete;

  private:
    VVAL_Context* m_context;
};
