// Skeletons of sprite_add_ext read in the background through their image request: the atlas
// and JSON files read, the texts parsed on a worker, the page files read (and decoded with
// prefetch); the sprite then takes the skeleton and its page textures on the main thread.
#pragma once

#include <cstdint>

struct ImageLoadRequest;

// Steps of the texture load manager's pump, its lock held: the reads of every page file the
// atlas named, then (with prefetch) their decodes.
void SkeletonLoad_ReadPages(ImageLoadRequest* request);
void SkeletonLoad_DecodePages(ImageLoadRequest* request);
