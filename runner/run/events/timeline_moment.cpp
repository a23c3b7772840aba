// A timeline moment: a script reference run through the script table, or an event run for
// self and other, inside the timeline-moment event context.
#include "runner/run/events/timeline_moment.h"

#include "runner/code/compiled/script_table.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/run/events/current_event.h"
#include "runner/run/events/event.h"
#include "runner/run/events/timeline.h"
#include "runner/run/events/timeline_table.h"
#include "runner/run/frame/run_state.h"

namespace {

// Sets the moment's event context and restores the previous one on every way out.
class MomentContext {
  public:
    MomentContext(int32_t timeline, int32_t time)
        : m_type(g_EventType), m_object(g_EventObject), m_number(g_EventNumber) {
        g_EventType = EVENT_TYPE_TIMELINE_MOMENT;
        g_EventObject = timeline;
        g_EventNumber = time;
    }
    ~MomentContext() {
        g_EventType = m_type;
        g_EventObject = m_object;
        g_EventNumber = m_number;
    }
    MomentContext(const MomentContext&) = delete;
    MomentContext& operator=(const MomentContext&) = delete;

  private:
    int32_t m_type;
    int32_t m_object;
    int32_t m_number;
};

} // namespace

void TimeLine_RunMoment(VVObjectBase* self, VVObjectBase* other, int32_t timeline, int32_t moment) {
    if (PendingRoom != PENDING_ROOM_NONE) return;
    CTimeLine* t = TimeLine_Data(timeline);
    if (!t || moment < 0 || moment >= t->MomentCount()) return;
    CEvent* entry = t->GetMomentEvent(moment);
    MomentContext context(timeline, t->MomentTime(moment));
    if (Moment_IsScriptRef(entry)) {
        RValue result;
        RValue_InitUnset(&result);
        Script_Perform(Moment_ScriptIndex(entry), self, other, 0, &result, nullptr);
        RValue_Free(&result);
    } else if (entry) {
        entry->Execute(self, other);
    }
}
