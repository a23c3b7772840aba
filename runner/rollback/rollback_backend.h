// The back end of a rollback session and the listener through which it calls the runner:
// result codes, session events, one player's frame input, and the base operations.
#pragma once

#include <cstddef>
#include <cstdint>

enum RollbackResult : int32_t {
    ROLLBACK_OK = 0,
    ROLLBACK_NO_SESSION_RESULT = 1,
    ROLLBACK_INVALID_PLAYER = 3,
    ROLLBACK_UNSUPPORTED = 5,
    ROLLBACK_NOT_RUNNING = 6,
    ROLLBACK_INVALID_REQUEST = 11,
    ROLLBACK_TOO_LARGE = 14,
};

enum RollbackEvent : int32_t {
    ROLLBACK_EVENT_CONNECTED = 1000,
    ROLLBACK_EVENT_SYNCHRONIZING = 1001,
    ROLLBACK_EVENT_SYNCHRONIZED = 1002,
    ROLLBACK_EVENT_RUNNING = 1003,
    ROLLBACK_EVENT_DISCONNECTED = 1004,
    ROLLBACK_EVENT_WAIT = 1005,
    ROLLBACK_EVENT_INTERRUPTED = 1006,
    ROLLBACK_EVENT_RESUMED = 1007,
    ROLLBACK_EVENT_GAME_FULL = 1008,
    ROLLBACK_EVENT_PLAYER_NUMBER = 1009,
    ROLLBACK_EVENT_VERSION = 1010,
    ROLLBACK_EVENT_PROTOCOL = 1011,
    ROLLBACK_EVENT_ENDED = 1012,
    ROLLBACK_EVENT_CHAT = 1013,
    ROLLBACK_EVENT_PREFS = 1014,
    ROLLBACK_EVENT_LATENCY = 1015,
    ROLLBACK_EVENT_JOINED = 1016,
};

constexpr int32_t ROLLBACK_CHAT_MAX = 128;
constexpr int32_t ROLLBACK_EVENT_DATA = 800;

// What a back end reports: the type, up to three numbers and a block of text or bytes.
struct RollbackEventRecord {
    int32_t type = 0;
    int32_t a = 0, b = 0, c = 0;
    uint8_t data[ROLLBACK_EVENT_DATA + 1] = {};
};

struct RollbackPlayerDesc {
    int32_t type;   // 0 for player 0, 1 for the others
    int32_t number; // from 1
};

class SessionListener {
  public:
    virtual ~SessionListener() = default;
    // A new block of the current state and its instance-id table.
    virtual bool SaveState(uint8_t** state, int32_t* size, uint8_t** table, int32_t* tableSize) = 0;
    // A new block of the data compressed; false when compression gave nothing.
    virtual bool CompressState(const uint8_t* data, int32_t size, uint8_t** out,
                               int32_t* outSize) = 0;
    virtual bool LoadState(const uint8_t* state, int32_t size, const uint8_t* table,
                           int32_t tableSize) = 0;
    virtual bool DecompressState(const uint8_t* data, int32_t size, uint8_t** out,
                                 int32_t* outSize) = 0;
    virtual bool LogState(const char* fileName, const uint8_t* state, int32_t size) = 0;
    virtual bool CompareStates(const uint8_t* a, int32_t sizeA, const uint8_t* b,
                               int32_t sizeB) = 0;
    virtual uint8_t* Allocate(size_t size) = 0;
    virtual void Free(uint8_t* block) = 0;
    virtual bool AdvanceFrame() = 0;
    virtual bool OnEvent(const RollbackEventRecord& record) = 0;
    virtual bool IsReady() = 0;
};

// The base answers of every operation a back end does not take over.
class Backend {
  public:
    virtual ~Backend() = default;
    virtual int32_t DoPoll() { return ROLLBACK_OK; }
    virtual int32_t AddPlayer(const RollbackPlayerDesc& player, int32_t* handle) = 0;
    virtual int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size) = 0;
    virtual int32_t SynchronizeInputs(uint8_t* out, int32_t size, int32_t* disconnectFlags) = 0;
    virtual int32_t AdvanceFrame() { return ROLLBACK_OK; }
    virtual int32_t SetInputFrameDelay(int32_t) { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t SetRandomInput(bool) { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t MarkSyncFrame(int32_t) { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t StartGame() { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t SendChat(const char*, int32_t) { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t SetPlayerPrefsFor(const uint8_t*, int32_t, int32_t) {
        return ROLLBACK_UNSUPPORTED;
    }
    virtual int32_t SetPlayerPrefs(const uint8_t*, int32_t) { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t SetExtraNetworkLatency(int32_t) { return ROLLBACK_UNSUPPORTED; }
    virtual int32_t GetConfirmedFrame() { return -1; }
    virtual void AfterPoll(uint8_t (&)[64]) {}
};

// The start, chat and preference handling both local back ends share.
class LocalBackend : public Backend {
  public:
    LocalBackend(SessionListener* listener, bool manualStart, bool usePrefs)
        : m_listener(listener), m_manualStart(manualStart), m_usePrefs(usePrefs) {}

    int32_t DoPoll() override;
    int32_t StartGame() override;
    int32_t SendChat(const char* text, int32_t recipient) override;
    bool Running() const { return m_running; }

  protected:
    // Event 1014 for the player, once the request is allowed.
    int32_t AnnouncePrefs(const uint8_t* bytes, int32_t size, int32_t player);

    SessionListener* m_listener;
    bool m_running = false;

  private:
    bool m_manualStart;
    bool m_usePrefs;
    bool m_prefsSet = false;
    bool m_startRequested = false;
};

class SinglePlayerBackend : public LocalBackend {
  public:
    using LocalBackend::LocalBackend;

    int32_t AddPlayer(const RollbackPlayerDesc& player, int32_t* handle) override;
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size) override;
    int32_t SynchronizeInputs(uint8_t* out, int32_t size, int32_t* disconnectFlags) override;
    int32_t AdvanceFrame() override;
    int32_t MarkSyncFrame(int32_t) override { return ROLLBACK_OK; }
    int32_t SetPlayerPrefs(const uint8_t* bytes, int32_t size) override {
        return AnnouncePrefs(bytes, size, 0);
    }
    int32_t GetConfirmedFrame() override { return m_confirmedFrame; }

  private:
    int32_t m_confirmedFrame = -1;
    uint8_t m_input[30] = {};
};
