// The script classes of curves ("AnimationCurve"), channels ("AnimationCurveChannel") and points
// ("CurvePoint"): each object gets its class's shared prototype of computed properties.
#pragma once

class CAnimCurve;
class CAnimCurveChannel;
class CCurvePoint;

void AnimCurveProperties_Attach(CAnimCurve* curve);
void AnimCurveProperties_Attach(CAnimCurveChannel* channel);
void AnimCurveProperties_Attach(CCurvePoint* point);
