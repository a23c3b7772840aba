// Attachment geometry: a region's corners and texture coordinates from its atlas region, and the
// world vertices of regions and vertex attachments (meshes, bounding boxes, clipping polygons).
#pragma once

#include <cstdint>

#include "platform/skeleton/skeleton_atlas.h"
#include "platform/skeleton/skeleton_pose.h"

// Binds a region attachment to its atlas region and computes its corners.
void SkelRegion_SetRegion(CSkelAttachment& region, const CSkelAtlasRegion& atlasRegion);
// Recomputes a region's corners from its placement and region geometry.
void SkelRegion_UpdateOffsets(CSkelAttachment& region);
// Texture coordinates of a mesh from its region-relative ones.
void SkelMesh_SetRegion(CSkelAttachment& mesh, const std::vector<float>& regionUVs,
                        const CSkelAtlasRegion& atlasRegion);
// The region's four world corners (8 floats) on the bone.
void SkelRegion_WorldVertices(const CSkelAttachment& region, const CSkelBone& bone, float* out);
// The vertex attachment's world vertices (2 × vertexCount floats) for the slot.
void SkelVertices_World(const CSkelAttachment& attachment, const CSkelSkeleton& skeleton,
                        const CSkelSlot& slot, float* out);
// Point-in-triangle test over a mesh's world vertices.
bool Skel_PointInMesh(const float* world, const CSkelAttachment& mesh, float x, float y);
