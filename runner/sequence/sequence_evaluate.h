// Track evaluation: the tracks of a sequence at one head position become a tree of evaluation
// nodes (one per track that is neither a parameter track nor disabled), with the parameter
// sub-tracks evaluated into their parent's node, and what acts on other objects (instances of
// instance tracks, nested sequences, audio) applied at once.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/gfx/state/matrix.h"

class CKeyFrameStore;
class CSequence;
class CSprite;
class CSequenceBaseTrack;
class CSequenceInstance;
class TrackEvalNode;
class VVObjectBase;
struct CLayerSequenceElement;

// The tracks and their later siblings into the node chain at the slot; the matrix is the
// parent's world matrix. The element may be null (no element changes, no layer offsets).
void Sequence_EvaluateTracks(CLayerSequenceElement* element, CSequence* sequence,
                             CSequenceInstance* instance, TrackEvalNode** slot,
                             VVObjectBase* parentObject, const Matrix& matrix,
                             CSequenceBaseTrack* parentTrack,
                             const std::vector<CSequenceBaseTrack*>& tracks, float head,
                             float previousHead, float direction, bool force);
// The parameter sub-tracks of the track into its node.
void SequenceTrack_EvaluateParameters(CSequenceBaseTrack* track, float head, float length,
                                      TrackEvalNode* node, uint32_t inherited);
// The node's local matrix from its position, scale, rotation and origin.
void TrackEvalNode_BuildLocalMatrix(TrackEvalNode* node);
// The frame a sprite-frames track shows at x, interpolated towards the next key; -1 when no
// key covers x.
float SequenceTrack_GetSpriteFrameAt(CSequenceBaseTrack* track, float x);
// The head folded by the sequence's loop mode and length; ping-pong may turn the direction.
float Sequence_FoldHead(const CSequence* sequence, float head, float* direction);
// Where a sprite's own sequence stands when the graphic key `key` of the outer sequence shows
// the sprite at head h: the time into the key at the ratio of the two sequences' rates (or the
// node's integrated image speed, when it has one), folded by the sprite sequence's loop mode.
float Sequence_SpriteSequencePosition(const CSprite* sprite, const CSequence* outer,
                                      const CKeyFrameStore* store, int32_t key,
                                      const TrackEvalNode* node, float head);
