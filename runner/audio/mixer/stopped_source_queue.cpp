// The stopped-source queue: per-source records matched first in, first out to reported stops.
#include "runner/audio/mixer/stopped_source_queue.h"

#include "runner/audio/mixer/vval_hooks.h"

#include <algorithm>

namespace {

// Holds the queue's mutex for the life of a scope, so the early returns below release it too. It
// cannot be copied, since a second destructor would unlock the mutex again.
class QueueLock {
  public:
    explicit QueueLock(StoppedSourceQueue* q) : m_q(q) { VVAL_MutexLock(&m_q->lock); }
    ~QueueLock() { VVAL_MutexUnlock(&m_q->lock); }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;

  private:
    StoppedSourceQueue* m_q;
};

// True when the id stands fewer times among the stopped ids than it has records.
bool HasUnreportedRecord(StoppedSourceQueue* q, int32_t id,
                         std::deque<PlaybackEndedRecord>& records) {
    // This test keeps the rule Drain relies on: an id never waits more often than it has records.
    // With two records for source 5, two stops are accepted and a third is dropped.
    auto reported = std::count(q->stoppedIds.begin(), q->stoppedIds.end(), id);
    return size_t(reported) < records.size();
}

} // namespace

StoppedSourceQueue* Audio_StoppedSourceQueueCreate() {
    auto* q = new StoppedSourceQueue;
    VVAL_MutexCreate(&q->lock);
    return q;
}

void Audio_StoppedSourceQueueDestroy(StoppedSourceQueue* q) {
    if (!q) return;
    VVAL_MutexDestroy(&q->lock);
    delete q;
}

void Audio_StoppedSourceQueueRegister(StoppedSourceQueue* q, int32_t sourceId, int32_t voiceId,
                                      int32_t soundId) {
    QueueLock lock(q);
    q->recordsBySource[sourceId].push_back({voiceId, soundId, 0});
}

void Audio_StoppedSourceQueueMarkStopped(StoppedSourceQueue* q, int32_t sourceId) {
    QueueLock lock(q);
    auto it = q->recordsBySource.find(sourceId);
    // A source with no record left to report is ignored, so repeated stops add nothing.
    if (it == q->recordsBySource.end() || !HasUnreportedRecord(q, sourceId, it->second)) return;
    it->second.back().wasStopped = 1;
    q->stoppedIds.push_back(sourceId);
}

void Audio_StoppedSourceQueuePush(StoppedSourceQueue* q, const int32_t* ids, int32_t count) {
    if (count <= 0) return;
    QueueLock lock(q);
    // The lookup creates an empty entry for an unknown id, which then fails the test and is not
    // queued.
    for (int32_t i = 0; i < count; ++i)
        if (HasUnreportedRecord(q, ids[i], q->recordsBySource[ids[i]]))
            q->stoppedIds.push_back(ids[i]);
}

void Audio_StoppedSourceQueueDrain(StoppedSourceQueue* q) {
    QueueLock lock(q);
    while (!q->stoppedIds.empty()) {
        // Each waiting id takes its source's oldest record; front() needs no empty check because
        // of the rule above.
        auto& records = q->recordsBySource[q->stoppedIds.front()];
        q->ended.push_back(records.front());
        records.pop_front();
        q->stoppedIds.pop_front();
    }
}

void Audio_StoppedSourceQueueReset(StoppedSourceQueue* q) {
    QueueLock lock(q);
    for (auto& [id, records] : q->recordsBySource)
        for (PlaybackEndedRecord r : records) {
            // The flag is set on a copy, as the stored records are cleared below.
            r.wasStopped = 1;
            q->ended.push_back(r);
        }
    q->recordsBySource.clear();
    q->stoppedIds.clear();
}

// No lock is taken, so the caller must keep other threads from draining or resetting while it uses
// the reference.
std::deque<PlaybackEndedRecord>& StoppedSourceQueue_Ended(StoppedSourceQueue* q) {
    return q->ended;
}
