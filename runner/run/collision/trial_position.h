// Self moved to a trial position for the lifetime of a guard, and put back exactly afterwards.
#pragma once

#include "runner/core/instances/instance.h"

// Self at the trial position for the lifetime of the object.
class TrialPosition {
  public:
    TrialPosition(CInstance* self, float x, float y, bool keepBox)
        : m_self(self), m_x(self->x), m_y(self->y), m_keepBox(keepBox) {
        if (keepBox) {
            if (self->IsBBoxDirty()) self->ComputeBoundingBox(true);
            m_box[0] = self->bbox_left;
            m_box[1] = self->bbox_top;
            m_box[2] = self->bbox_right;
            m_box[3] = self->bbox_bottom;
        }
        self->SetPosition(x, y);
        if (keepBox) self->ComputeBoundingBox(false);
    }
    ~TrialPosition() {
        m_self->SetPosition(m_x, m_y);
        if (!m_keepBox) return;
        m_self->bbox_left = m_box[0];
        m_self->bbox_top = m_box[1];
        m_self->bbox_right = m_box[2];
        m_self->bbox_bottom = m_box[3];
        m_self->SetFlag(INSTANCE_FLAG_BBOX_DIRTY, false);
    }
    TrialPosition(const TrialPosition&) = delete;
    TrialPosition& operator=(const TrialPosition&) = delete;

  private:
    CInstance* m_self;
    float m_x, m_y;
    bool m_keepBox;
    float m_box[4] = {0, 0, 0, 0};
};
