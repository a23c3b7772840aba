// Animation curves: a curve holds channels; a channel holds points and a curve type, and maps an
// input from 0 to 1 to a value through a cache of sampled points that is rebuilt only after its
// points, type or iterations changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runner/sequence/sequence_base.h"

// How a channel joins its points; any other value is sampled as linear.
enum AnimCurveType : int32_t {
    ANIMCURVE_LINEAR = 0,
    ANIMCURVE_SMOOTH = 1, // centripetal Catmull-Rom
    ANIMCURVE_BEZIER = 2,
};

constexpr int32_t ANIMCURVE_DEFAULT_ITERATIONS = 16;

// A point of a channel. The handles are offsets from (posx, value): the in-handle shapes the
// segment that ends at the point, the out-handle the one that starts at it (bezier only).
class CCurvePoint : public CSequenceBaseClass {
  public:
    float posx = 0, value = 0;
    float inHandleX = 0, inHandleY = 0, outHandleX = 0, outHandleY = 0;

    CCurvePoint();
};

// One (x, y) entry of a channel's sampled cache.
struct CurveSample {
    float x;
    float y;
};

class CAnimCurveChannel : public CSequenceBaseClass {
  public:
    std::optional<std::string> name;
    int32_t type = ANIMCURVE_LINEAR;
    // Samples per segment (smooth) or half of them (bezier).
    int32_t iterations = ANIMCURVE_DEFAULT_ITERATIONS;
    std::vector<CCurvePoint*> points;
    std::vector<CurveSample> cache;
    // The newest point stamp the cache was built from.
    int32_t cacheStamp = 0;

    CAnimCurveChannel();

    // Appends a point (with the write barrier); the cache is emptied.
    void AddPoint(CCurvePoint* point);
    // Replaces every point (with the write barrier); the cache is emptied and the channel marked
    // changed.
    void SetPoints(std::vector<CCurvePoint*> newPoints);
    // Empties the cache and marks the channel changed (its type or iterations changed).
    void SettingsChanged();
    // Whether the cache must be built again before an evaluation.
    bool NeedsRebuild();
    // Samples the points into the cache by the channel's type.
    void Rebuild();

    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void RefreshCache() override;

  private:
    bool PointsChangedSinceCache();
};

class CAnimCurve : public CSequenceBaseClass {
  public:
    // Slot in the curve table, -1 until registered; a data-file curve's list position.
    int32_t index = -1;
    std::optional<std::string> name;
    std::vector<CAnimCurveChannel*> channels;
    // Read from the data file: scripts cannot destroy it.
    bool fromDataFile = false;

    CAnimCurve();

    // Appends a channel (with the write barrier).
    void AddChannel(CAnimCurveChannel* channel);
    // Replaces every channel (with the write barrier); the curve is refreshed and marked changed.
    void SetChannels(std::vector<CAnimCurveChannel*> newChannels);

    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    // Leaves the curve table and the global object container.
    void PreFree() override;
    void RefreshCache() override;
};

// The channel's value at x (clamped to 0..1), from its cache; 0 for an empty cache, the single
// entry's y for a cache of one.
float AnimCurve_Evaluate(CAnimCurveChannel* channel, float x);
// Append the samples of a smooth or bezier channel to its emptied cache; fewer than two points
// print a console line and leave the cache empty.
void AnimCurve_EvaluateCatmullRom(CAnimCurveChannel* channel);
void AnimCurve_EvaluateBezier(CAnimCurveChannel* channel);
