// video_open, video_close, video_draw and the video controls and queries. video_draw keeps a
// surface and a buffer of its own and copies the newest frame through the buffer into the
// surface.
#include "runner/lib/system/video_builtins.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/files/load_save.h"
#include "runner/data/files/path_map.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/images/texture_readback.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/video/video_player.h"

#include <cstdio>
#include <cstring>

namespace {

// Exposes the video player to scripts through handlers listed in one table, which
// VideoBuiltins_AddRows registers. Apart from opening and drawing, each handler passes straight on
// to one player function and answers its value or 0. Opening first turns the script's name into a
// path. Drawing keeps state between calls: four globals hold the surface, the buffer and the frame
// size. They have to change together, because frames are copied into the buffer with the stored
// size.
constexpr size_t kPathCapacity = 1024;
// Passed for both surface creations. The buffer sizes below assume four bytes per pixel, so
// another format would need them changed too.
constexpr int32_t kSurfaceRGBA8 = 6;
constexpr int32_t kFixedBuffer = 0;

// video_draw's surface id, buffer index and frame size; -4 until the first draw.
int32_t g_VideoSurface = -4;
int32_t g_VideoBuffer = -4;
int32_t g_VideoWidth = -4;
int32_t g_VideoHeight = -4;

bool IsAddress(const char* text) {
    return std::strncmp(text, "http://", 7) == 0 || std::strncmp(text, "https://", 8) == 0;
}

// The readable path of a script's video name: the game folder, then the save area, or an
// address as it is. A name in neither area gives an empty path, which the player cannot open.
void MapVideoName(const char* name, char* path) {
    // Stays the answer when none of the branches below applies.
    path[0] = 0;
    if (LoadSave_BundleFileExists(name))
        LoadSave_MapBundlePath(path, kPathCapacity, name);
    else if (LoadSave_SaveFileExists(name))
        LoadSave_MapSavePath(path, kPathCapacity, name);
    else if (IsAddress(name))
        std::snprintf(path, kPathCapacity, "%s", name);
}

// The tag goes in the upper 32 bits and the id in the lower 32. Without the uint32_t cast a
// negative id would be sign-extended over the tag; with it, -1 fills just the lower half.
void SetSurfaceRef(RValue* cell, int32_t id) {
    cell->v64 = int64_t((uint64_t(REF_TAG_SURFACE) << 32) | uint32_t(id));
    cell->flags = 0;
    cell->kind = VALUE_REF;
}

// Builds the three-element array that video_draw returns: a number, then two surface references. A
// reference with id -1 stands for no surface.
void DrawAnswer(RValue* result, double first, int32_t surface, int32_t third) {
    RValueArray* array = ArrayResult_Make(result, 3);
    array->Item(0)->val = first;
    SetSurfaceRef(array->Item(1), surface);
    SetSurfaceRef(array->Item(2), third);
}

// Drops the old buffer only if its index still resolves, so it can also run before the first
// buffer exists. The size is in bytes.
void ReplaceBuffer(int32_t size) {
    if (Buffer_Get(g_VideoBuffer)) Buffer_Delete(g_VideoBuffer);
    g_VideoBuffer = Buffer_Create(size, kFixedBuffer, 1);
}

// Each resource is looked up before it is freed, so a repeated call frees nothing twice. Clearing
// the four globals together makes the next error-free draw build everything anew.
void FreeVideoSurface() {
    if (GR_Surface_Exists(g_VideoSurface)) GR_Surface_Free(g_VideoSurface, true);
    if (Buffer_Get(g_VideoBuffer)) Buffer_Delete(g_VideoBuffer);
    g_VideoSurface = g_VideoBuffer = g_VideoWidth = g_VideoHeight = -1;
}

void F_VideoOpen(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetReal(result, 0);
    // A null name becomes an empty one, because the lookups and strncmp in MapVideoName need a
    // real string.
    const char* name = Arg_GetString(args, 0);
    char path[kPathCapacity];
    MapVideoName(name ? name : "", path);
    Video_Open(path);
}

void F_VideoClose(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, 0);
    Video_RequestClose();
}

void F_VideoDraw(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, 0);
    const int32_t error = Video_GetErrorState();
    // Status 3 is tested before the error: the last surface is handed back without a new copy and
    // is kept even if an error is set.
    if (Video_GetStatus() == 3) {
        DrawAnswer(result, error, GR_Surface_Exists(g_VideoSurface) ? g_VideoSurface : -1, -1);
        return;
    }
    // From here on the error is 0, so a successful draw has 0 as its first element.
    if (error != 0) {
        FreeVideoSurface();
        DrawAnswer(result, error, -1, -1);
        return;
    }
    // The surface can vanish between draws. Restarting at 1 by 1 also resets the stored size, so
    // the comparison below rebuilds the real size in the same call once the player reports one.
    // The 4 is one pixel of four bytes.
    if (!GR_Surface_Exists(g_VideoSurface)) {
        g_VideoWidth = g_VideoHeight = 1;
        g_VideoSurface = GR_Surface_Create(1, 1, -1, kSurfaceRGBA8);
        ReplaceBuffer(4);
    }
    const int32_t width = Video_GetWidth(), height = Video_GetHeight();
    // A size of 0 keeps the current surface. A change from 1 by 1 to 640 by 360 rebuilds the
    // surface and a buffer of 640 * 360 * 4 = 921600 bytes.
    if (width != 0 && height != 0 && (width != g_VideoWidth || height != g_VideoHeight)) {
        g_VideoWidth = width;
        g_VideoHeight = height;
        GR_Surface_Free(g_VideoSurface, true);
        // The global switch is turned off just for this creation and then put back, so that
        // surfaces created elsewhere keep the setting they had.
        const bool depth = g_SurfaceDepthBuffers;
        g_SurfaceDepthBuffers = false;
        g_VideoSurface = GR_Surface_Create(width, height, -1, kSurfaceRGBA8);
        g_SurfaceDepthBuffers = depth;
        ReplaceBuffer(width * height * 4);
    }
    // Both are looked up after the resize, which replaces the buffer and the surface and would
    // leave earlier pointers stale.
    IBuffer* buffer = Buffer_Get(g_VideoBuffer);
    const SurfaceRecord* surface = GR_Surface_Get(g_VideoSurface);
    // A failed copy answers -1 with no surface, but the surface and buffer stay for the next draw.
    if (!buffer || !surface || Video_CopyFrame(buffer->data, g_VideoWidth, g_VideoHeight) <= 0) {
        DrawAnswer(result, -1, -1, -1);
        return;
    }
    GR_Texture_WritePixels(buffer->data, GR_Texture_GetGPU(surface->colourTexture), 0, 0,
                           surface->width, surface->height);
    DrawAnswer(result, error, g_VideoSurface, -1);
}

void F_VideoEnableLoop(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetReal(result, 0);
    Video_EnableLoop(Arg_GetReal(args, 0));
}

void F_VideoGetDuration(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, Video_GetDuration());
}

void F_VideoGetFormat(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, Video_GetFormat());
}

void F_VideoGetPosition(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, Video_GetPosition());
}

void F_VideoGetStatus(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, Video_GetStatus());
}

void F_VideoGetVolume(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, Video_GetVolume());
}

void F_VideoIsLooping(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, Video_IsLooping());
}

void F_VideoPause(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, 0);
    Video_Pause();
}

void F_VideoResume(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, 0);
    Video_Resume();
}

void F_VideoSeekTo(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetReal(result, 0);
    Video_SeekTo(Arg_GetReal(args, 0));
}

void F_VideoSetVolume(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetReal(result, 0);
    Video_SetVolume(Arg_GetReal(args, 0));
}

// The number in each row is how many arguments the handler reads: 1 where it uses argument 0,
// otherwise 0. It must follow any change in the handler.
const BuiltinFunction kVideoFunctions[] = {
    {"video_open", F_VideoOpen, 1},
    {"video_close", F_VideoClose, 0},
    {"video_draw", F_VideoDraw, 0},
    {"video_enable_loop", F_VideoEnableLoop, 1},
    {"video_get_duration", F_VideoGetDuration, 0},
    {"video_get_format", F_VideoGetFormat, 0},
    {"video_get_position", F_VideoGetPosition, 0},
    {"video_get_status", F_VideoGetStatus, 0},
    {"video_get_volume", F_VideoGetVolume, 0},
    {"video_is_looping", F_VideoIsLooping, 0},
    {"video_pause", F_VideoPause, 0},
    {"video_resume", F_VideoResume, 0},
    {"video_seek_to", F_VideoSeekTo, 1},
    {"video_set_volume", F_VideoSetVolume, 1},
};

} // namespace

void VideoBuiltins_AddRows() {
    Function_AddRows(kVideoFunctions);
}
