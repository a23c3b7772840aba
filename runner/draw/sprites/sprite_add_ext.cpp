// sprite_add_ext: a new sprite whose image (or skeleton, from a ".json" name) is read and decoded
// off the main thread, from a file of the save area or the bundle or from an http/https address;
// the Image Loaded event tells when it is ready. Vector-shape files load at once.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/instances/instance_builtins.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/data/async/http_request.h"
#include "runner/data/files/load_save.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/sprites/sprite_builtins.h"
#include "runner/draw/sprites/sprite_image_request.h"
#include "runner/gfx/pages/image_load_request.h"
#include "runner/gfx/pages/texture_load_manager.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/sequence/skeleton_sprite.h"

namespace {

// The comparison starts at the last dot and ignores case, so "Hero.JSON" matches ".json"; a name
// without a dot matches nothing.
bool HasExtension(const char* name, const char* extension) {
    const char* dot = std::strrchr(name, '.');
    return dot && strcasecmp(dot, extension) == 0;
}

// The request id travels inside the pointer argument itself, not in allocated memory, so there is
// nothing to free here. The bytes end in the same function that Sprite_AddExt calls directly for a
// save-area file.
void BundleRead(uint8_t* data, int32_t size, void* argument) {
    Sprite_AddExtFileLoaded(data, size, int32_t(reinterpret_cast<intptr_t>(argument)));
}

// A new image request for the sprite (0 frames count as 1), handed to the load manager; its id.
int32_t QueueRequest(const char* name, int32_t index, int32_t frames, int32_t xorigin,
                     int32_t yorigin, bool prefetch) {
    // Called for each request, because g_TextureLoadManager is used a few lines below.
    TextureLoadManager_Create();
    auto* request = new ImageLoadRequest();
    request->Init(name, index, frames == 0 ? 1 : frames, xorigin, yorigin, prefetch);
    // The id is copied before the request is handed over, so nothing here touches the request once
    // ProcessImageRequest has it.
    const int32_t id = request->id;
    g_TextureLoadManager->ProcessImageRequest(request, true);
    return id;
}

// The slot given back after an address or file that could not be started; the event at once.
int32_t Refuse(int32_t index, const char* name, int32_t status) {
    ImageRequest_PostEvent(name, -1, 0, status);
    Sprite_GiveBack(index);
    return -1;
}

} // namespace

int32_t Sprite_AddExt(const char* name, int32_t frames, int32_t xorigin, int32_t yorigin,
                      bool prefetch) {
    if (!name) return -1;
    // The slot is taken before the name is looked at, so a path that gives up without a request
    // has to go through Refuse, which hands the slot back. The index is returned while the image
    // may still be loading.
    const int32_t index = Sprite_CreateNew();
    // Addresses are sorted out before the file and extension tests, so an address ending in
    // ".json" or ".vvs" takes this path too.
    if (Sprite_IsAddress(name)) {
        // The request has to be queued before the download starts, because its id is what the
        // completion callback gets to find it again.
        const int32_t id = QueueRequest(name, index, frames, xorigin, yorigin, prefetch);
        Http_Get(name, Sprite_AddExtUrlLoaded, nullptr, reinterpret_cast<void*>(intptr_t(id)));
        return index;
    }
    // A file in the save area wins over a bundle file of the same name; the flag is kept because
    // it also picks the way of reading further down.
    const bool saved = LoadSave_SaveFileExists(name);
    if (!saved && !LoadSave_BundleFileExists(name))
        return Refuse(index, name, IMAGE_STATUS_NOT_FOUND);
    // Vector shapes load at once, without an event when they do.
    if (HasExtension(name, ".vvs")) {
        if (!Sprite_Get(index)->LoadVectorFile(name, xorigin, yorigin))
            return Refuse(index, name, IMAGE_STATUS_LOAD_FAILED);
        return index;
    }
    const int32_t id = QueueRequest(name, index, frames, xorigin, yorigin, prefetch);
    if (HasExtension(name, ".json")) {
        std::string directory, base;
        SkeletonPath_Split(name, &directory, &base);
        auto skeleton = std::make_unique<CSkeletonSprite>();
        // When the load has started, the skeleton must outlive this call, so the unique_ptr lets
        // go of it; on false it is deleted at the end of the block.
        if (skeleton->LoadFilesAsync(base, directory, id)) (void)skeleton.release();
        return index;
    }
    // A save-area file is read here and now, a bundle file in the background; both finish in
    // Sprite_AddExtFileLoaded with the same id.
    if (saved) {
        int32_t size = 0;
        uint8_t* bytes = LoadSave_ReadSaveFile(name, &size);
        Sprite_AddExtFileLoaded(bytes, size, id);
    } else if (!LoadSave_ReadBundleFileAsync(name, BundleRead,
                                             reinterpret_cast<void*>(intptr_t(id)))) {
        // A bundle read that cannot start is passed on as null data of size 0, so the request
        // still reaches its completion function.
        Sprite_AddExtFileLoaded(nullptr, 0, id);
    }
    return index;
}

// Replaces the whole content of the sprite with what the request decoded. Clearing comes first, so
// after a false result the earlier content is gone as well.
bool CSprite::FinishImageRequest(ImageLoadRequest& request) {
    // Index and name are saved around Clear and put back, so that the sprite keeps its identity
    // while its content is replaced.
    const int32_t keepIndex = index;
    const char* keepName = name;
    Clear();
    index = keepIndex;
    name = keepName;
    if (CSkeletonSprite* skeleton = request.skeleton) {
        // The page textures are made before the validity test. On false the request still holds
        // the skeleton; on success its pointer is set to null before TakeSkeleton, so that two
        // owners never hold it.
        skeleton->CreatePageTextures(request);
        if (!skeleton->IsValid()) return false;
        request.skeleton = nullptr;
        TakeSkeleton(skeleton);
        Sprite_MarkInstancesDirty(index);
        return true;
    }
    const int32_t frames = std::max(request.frameCount, 1);
    transparent = false;
    smooth = false;
    frameCount = frames;
    // The frames lie side by side in one strip: an image 400 wide with 4 frames gives a width of
    // 100. The count was raised to at least 1 above, which keeps this division valid, and a
    // remainder is dropped (402 also gives 100).
    width = request.width / frames;
    height = request.height;
    bboxMode = BBOX_MODE_AUTOMATIC;
    preload = true;
    collisionKind = SPRITE_COLLISION_RECTANGLE;
    xOrigin = request.xOrigin;
    yOrigin = request.yOrigin;
    int32_t texture = -1;
    // With prefetch the decoded pixels become the texture straight away, at 4 bytes a pixel: 64 by
    // 32 makes 8192 bytes. Without it, or without pixels, the texture is made from the undecoded
    // file bytes.
    if (request.prefetch && request.pixels) {
        texture = GR_Texture_CreateFromData(request.width, request.height, request.pixels,
                                            uint32_t(request.width) * uint32_t(request.height) * 4,
                                            SURFACE_FORMAT_RGBA8UNORM);
    } else {
        texture = GR_Texture_CreateFromFileData(request.fileBytes, uint32_t(request.fileLength));
        // The texture keeps the file bytes from now on.
        if (texture >= 0) request.fileBytes = nullptr;
    }
    if (texture < 0) {
        // The count was set before the texture existed; at 0 again, DrawFrame answers -1 and the
        // bitmap drawing calls do nothing.
        frameCount = 0;
        return false;
    }
    textureIds.push_back(texture);
    // Each entry is copied, so the sprite does not depend on the request's list. The same pointer
    // goes into ownedTPEs, for ownership, and into frameTPEs, for lookup by frame number.
    for (const TPE& e : request.frames) {
        auto* entry = new TPE(e);
        entry->texture = int16_t(texture);
        ownedTPEs.push_back(entry);
        frameTPEs.push_back(entry);
    }
    ownsTPEs = true;
    ComputeCullRadius();
    // The box comes with the request in the order left, top, right, bottom, so no pixels are
    // scanned here.
    bboxLeft = request.bounds[0];
    bboxTop = request.bounds[1];
    bboxRight = request.bounds[2];
    bboxBottom = request.bounds[3];
    Sprite_MarkInstancesDirty(index);
    return true;
}

namespace {

void sprite_add_ext(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const int32_t index = Sprite_AddExt(Arg_GetString(a, 0), Arg_GetInt32(a, 1), Arg_GetInt32(a, 2),
                                        Arg_GetInt32(a, 3), Arg_GetBool(a, 4));
    RValue_Free(result);
    // The reference holds the type in the upper 32 bits and the index in the lower 32. The cast to
    // uint32_t matters for a failed load: -1 becomes 0xFFFFFFFF in the lower half and leaves the
    // type bits as they are.
    result->v64 = int64_t((uint64_t(INSTANCE_REF_SPRITE) << 32) | uint32_t(index));
    result->flags = 0;
    result->kind = VALUE_REF;
}

const BuiltinFunction kRows[] = {
    {"sprite_add_ext", Builtin_Fixed<5, sprite_add_ext>, 5},
};

} // namespace

void InitSpriteAddExtFunctions() {
    Function_AddRows(kRows);
}
