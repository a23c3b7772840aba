// The surface table: off-screen render targets of the texture table under ids that are never
// reused, and the 17-entry stack of surface targets.
#pragma once

#include <cstdint>

constexpr uint32_t REF_TAG_SURFACE = 0x08000004;
constexpr int32_t SURFACE_STACK_SIZE = 17;

struct SurfaceRecord {
    int32_t id = -1;
    int32_t colourTexture = -1;
    int32_t depthTexture = -1;
    int32_t width = 0;
    int32_t height = 0;
};

// Surfaces created afterwards get a depth texture while this is on.
extern bool g_SurfaceDepthBuffers;

// -1 for a new id; an existing id gets new textures. The id, or -1.
int32_t GR_Surface_Create(int32_t width, int32_t height, int32_t id, int32_t format);
void GR_Surface_Free(int32_t id, bool force);
SurfaceRecord* GR_Surface_FreeTextures(int32_t id);
// Releases every surface's textures and records (before a display reset, at device loss and
// at shut-down); ids are not reused afterwards.
void GR_Surface_FreeAll();
bool GR_Surface_Resize(int32_t id, int32_t width, int32_t height);
bool GR_Surface_Exists(int32_t id);
bool GR_Surface_IsInUse(int32_t id);
SurfaceRecord* GR_Surface_Get(int32_t id);
int32_t GR_Surface_GetWidth(int32_t id);
int32_t GR_Surface_GetHeight(int32_t id);
int32_t GR_Surface_GetTexture(int32_t id);
int32_t GR_Surface_GetDepthTexture(int32_t id);
int32_t GR_Surface_GetFormat(int32_t id);
bool GR_Surface_HasDepth(int32_t id);
bool GR_Surface_IsValidFormat(int32_t format);
const char* GR_Surface_FormatName(int32_t format);
// The ids below it have been handed out (reference checks).
int32_t GR_Surface_IdCounter();

bool GR_Surface_SetTarget(int32_t slot, int32_t id, int32_t depthId);
bool GR_Surface_ResetTarget();
int32_t GR_Surface_GetTarget();
int32_t GR_Surface_GetDepthTarget();
int32_t GR_Surface_GetTargetSlot(int32_t slot);
int32_t GR_Surface_StackDepth();

void GR_Surface_DrawSimple(int32_t id, float x, float y);
void GR_Surface_DrawExt(int32_t id, float x, float y, float xscale, float yscale, float angle,
                        uint32_t colour, float alpha);
void GR_Surface_DrawStretched(int32_t id, float x, float y, float width, float height,
                              uint32_t colour, float alpha);
bool GR_Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x,
                         float y, float xscale, float yscale, uint32_t colour, float alpha);
void GR_Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x,
                            float y, float xscale, float yscale, float angle, uint32_t c1,
                            uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
void GR_Surface_DrawTiled(int32_t id, float x, float y, float xscale, float yscale, bool htiled,
                          bool vtiled, float left, float top, float width, float height,
                          uint32_t colour, float alpha);
