// What both local back ends share: the start of the game, chat to the local listener, and the
// announcement of preferences.
#include <algorithm>
#include <cstring>

#include "runner/rollback/rollback_backend.h"
#include "runner/rollback/rollback_state.h"

// Starts the game once and passes chat and preferences straight to the listener as event records.
// The first poll starts it unless a manual start or preferences are in use; then StartGame must
// come first, and with preferences AnnouncePrefs before that. m_running is set before the listener
// is called, so a poll from inside that event cannot start the game twice.
int32_t LocalBackend::DoPoll() {
    if (!m_running && ((!m_manualStart && !m_usePrefs) || m_startRequested)) {
        RollbackEventRecord record;
        record.type = ROLLBACK_EVENT_RUNNING;
        m_running = true;
        m_listener->OnEvent(record);
    }
    return ROLLBACK_OK;
}

int32_t LocalBackend::StartGame() {
    if (m_usePrefs && !m_prefsSet) return ROLLBACK_INVALID_REQUEST;
    // Only a request; the next poll reports the running event.
    m_startRequested = true;
    return ROLLBACK_OK;
}

int32_t LocalBackend::SendChat(const char* text, int32_t recipient) {
    RollbackEventRecord record;
    record.type = ROLLBACK_EVENT_CHAT;
    record.a = 0;
    record.b = recipient;
    // Null counts as empty text, and longer text is cut to leave one byte free.
    const size_t length = std::min(std::strlen(text ? text : ""), size_t(ROLLBACK_CHAT_MAX - 1));
    if (length) std::memcpy(record.data, text, length);
    m_listener->OnEvent(record);
    return ROLLBACK_OK;
}

int32_t LocalBackend::AnnouncePrefs(const uint8_t* bytes, int32_t size, int32_t player) {
    // Preferences are taken only before the game runs.
    if (!m_usePrefs || m_running) return ROLLBACK_INVALID_REQUEST;
    if (size < 0 || size > int32_t(ROLLBACK_PREFS_MAX)) return ROLLBACK_TOO_LARGE;
    RollbackEventRecord record;
    record.type = ROLLBACK_EVENT_PREFS;
    record.a = player;
    record.b = size;
    if (size) std::memcpy(record.data, bytes, size_t(size));
    m_listener->OnEvent(record);
    // Set after the listener has handled the event; from here StartGame is accepted.
    m_prefsSet = true;
    return ROLLBACK_OK;
}
