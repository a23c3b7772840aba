// The session holder: every operation forwards to the back end, or answers "no session".
#include "runner/rollback/rollback_session.h"

#include "runner/rollback/sync_test_backend.h"

// Keeps the process's session object and routes its operations to whichever back end is installed.
// Single player and sync test differ here only in the back end that is built; the later calls
// reach either one through the Backend interface. A session object may exist without a back end,
// so callers have two empty cases: no object at all, which they test themselves, and an object
// with nothing installed, which is answered here.
std::unique_ptr<RollbackSession> g_RollbackSession;

namespace {

// The callable runs only with a non-null back end, so the lambdas below use their pointer
// unchecked.
template <class Call> int32_t Forward(Backend* backend, Call&& call) {
    return backend ? call(backend) : int32_t(ROLLBACK_NO_SESSION_RESULT);
}

} // namespace

// Takes ownership of the raw pointer. The old back end is moved into a local and destroyed when
// the function ends, by which time the new one is already installed.
void RollbackSession::Replace(Backend* backend) {
    std::unique_ptr<Backend> old = std::move(m_backend);
    m_backend.reset(backend);
}

int32_t RollbackSession::CreateSinglePlayer(SessionListener* listener, bool manualStart,
                                            bool usePrefs) {
    // The new back end is constructed before Replace is entered, so the previous one still exists
    // while this constructor runs.
    Replace(new SinglePlayerBackend(listener, manualStart, usePrefs));
    return ROLLBACK_OK;
}

int32_t RollbackSession::CreateSyncTest(SessionListener* listener, int32_t players,
                                        int32_t inputSize, bool manualStart, bool usePrefs) {
    Replace(new SyncTestBackend(listener, players, inputSize, manualStart, usePrefs));
    return ROLLBACK_OK;
}

int32_t RollbackSession::Poll() {
    if (!m_backend) return ROLLBACK_NO_SESSION_RESULT;
    const int32_t result = m_backend->DoPoll();
    // The back end is tested again after DoPoll, so if the member became null during the poll the
    // second step is skipped. The result of DoPoll is returned either way.
    if (m_backend) m_backend->AfterPoll(m_pollArea);
    return result;
}

int32_t RollbackSession::AddPlayer(const RollbackPlayerDesc& player, int32_t* handle) {
    // Capturing by reference holds because Forward calls the lambda before it returns and does not
    // keep it.
    return Forward(m_backend.get(), [&](Backend* b) { return b->AddPlayer(player, handle); });
}

int32_t RollbackSession::AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size) {
    return Forward(m_backend.get(),
                   [&](Backend* b) { return b->AddLocalInput(handle, bytes, size); });
}

int32_t RollbackSession::SynchronizeInputs(uint8_t* out, int32_t size, int32_t* flags) {
    return Forward(m_backend.get(),
                   [&](Backend* b) { return b->SynchronizeInputs(out, size, flags); });
}

int32_t RollbackSession::AdvanceFrame() {
    return Forward(m_backend.get(), [](Backend* b) { return b->AdvanceFrame(); });
}

int32_t RollbackSession::SetInputFrameDelay(int32_t frames) {
    return Forward(m_backend.get(), [&](Backend* b) { return b->SetInputFrameDelay(frames); });
}

int32_t RollbackSession::SetRandomInput(bool on) {
    return Forward(m_backend.get(), [&](Backend* b) { return b->SetRandomInput(on); });
}

int32_t RollbackSession::MarkSyncFrame(int32_t flag) {
    return Forward(m_backend.get(), [&](Backend* b) { return b->MarkSyncFrame(flag); });
}

int32_t RollbackSession::StartGame() {
    return Forward(m_backend.get(), [](Backend* b) { return b->StartGame(); });
}

int32_t RollbackSession::SetPlayerPrefsFor(const uint8_t* bytes, int32_t size, int32_t player) {
    return Forward(m_backend.get(),
                   [&](Backend* b) { return b->SetPlayerPrefsFor(bytes, size, player); });
}

int32_t RollbackSession::SetPlayerPrefs(const uint8_t* bytes, int32_t size) {
    return Forward(m_backend.get(), [&](Backend* b) { return b->SetPlayerPrefs(bytes, size); });
}

int32_t RollbackSession::SetExtraNetworkLatency(int32_t milliseconds) {
    return Forward(m_backend.get(),
                   [&](Backend* b) { return b->SetExtraNetworkLatency(milliseconds); });
}

int32_t RollbackSession::GetConfirmedFrame() {
    // Without a back end the answer is -1, the same value rollback_confirmed_frame gives when
    // there is no session object.
    return m_backend ? m_backend->GetConfirmedFrame() : -1;
}
