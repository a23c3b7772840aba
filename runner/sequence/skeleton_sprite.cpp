// Reading a skeletal sprite's atlas and skeleton, the page textures the atlas hooks hand out,
// and the sprite's name lists.
#include "runner/sequence/skeleton_sprite.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/skeleton/skeleton_attachment.h"
#include "platform/skeleton/skeleton_json.h"
#include "platform/skeleton/skeleton_pose.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/ds/ds_list.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/sequence/skeleton_text.h"

namespace {

// Raised by Load alone; texts read through LoadTexts report failure only by their result and
// `error`.
int32_t g_loadErrors = 0;
std::string g_lastLoadError;

void AppendName(CDS_List* list, const std::string& name) {
    RValue v{};
    v.kind = VALUE_UNDEFINED;
    RValue_SetString(&v, name.c_str());
    list->Add(&v);
    RValue_Free(&v);
}

} // namespace

CSkeletonSprite::~CSkeletonSprite() {
    // Instances share the data; the atlas frees the page textures it was given.
    data.reset();
    clipper.reset();
    // Goes after the data, whose attachments point at pages the atlas owns.
    atlas.reset();
}

bool CSkeletonSprite::ReadTexts(
    const char* json, size_t jsonLength, const char* atlasText, size_t atlasLength,
    const std::string& directory,
    const std::function<void(CSkelAtlasPage&, const std::string&)>& createPage) {
    CSkelAtlasHooks hooks;
    hooks.createPage = createPage;
    hooks.disposePage = [](CSkelAtlasPage& page) {
        auto* texture = static_cast<SkeletonPageTexture*>(page.rendererObject);
        // Only a texture id of the page's own is freed. A page bound to an entry keeps the default
        // id of -1, so the shared texture page is left alone.
        if (texture && texture->textureId != -1 && !texture->borrowed)
            GR_Texture_Free(texture->textureId);
        delete texture;
        page.rendererObject = nullptr;
    };
    // The atlas comes first because the skeleton reader resolves its attachments against it. If
    // the second read fails the atlas stays set, which is why IsValid asks for both.
    atlas = SkelAtlas_Read(atlasText, atlasLength, directory, hooks, &error);
    if (!atlas) return false;
    data = SkelJson_Read(json, jsonLength, *atlas, &error);
    return data != nullptr;
}

bool CSkeletonSprite::Read(const char* json, size_t jsonLength, const char* atlasText,
                           size_t atlasLength, const std::vector<SkeletonPageTexture>& pages) {
    // Advances once per atlas page but stops at the last texture given: two textures for three
    // atlas pages are handed out as 0, 1, 1.
    size_t next = 0;
    return ReadTexts(json, jsonLength, atlasText, atlasLength, "",
                     [&](CSkelAtlasPage& page, const std::string&) {
                         auto* texture = new SkeletonPageTexture();
                         // With no textures given the page still gets a record, with no entry and
                         // an id of -1, so it simply has nothing to draw.
                         if (!pages.empty()) {
                             *texture = pages[next];
                             if (next + 1 < pages.size()) ++next;
                         }
                         page.rendererObject = texture;
                     });
}

bool CSkeletonSprite::Load(const SpriteSkeletonBody& body, const std::vector<TPE*>& pageEntries) {
    // Works on copies because unscrambling changes the bytes in place; a second pass over the
    // record's own text would garble it. A null text becomes an empty one.
    std::string json(body.json ? body.json : "", body.json ? body.jsonLength : 0);
    std::string atlasText(body.atlas ? body.atlas : "", body.atlas ? body.atlasLength : 0);
    SkeletonText_Unscramble(json.data(), json.size());
    SkeletonText_Unscramble(atlasText.data(), atlasText.size());
    // Sized by the record's pages, not by the entries passed in, so a page without a matching
    // entry keeps a null entry and an id of -1.
    std::vector<SkeletonPageTexture> pages(body.pages.size());
    if (body.version >= 2)
        for (size_t i = 0; i < pages.size() && i < pageEntries.size(); ++i)
            pages[i].tpe = pageEntries[i];
    if (Read(json.data(), json.size(), atlasText.data(), atlasText.size(), pages)) return true;
    ++g_loadErrors;
    g_lastLoadError = error;
    return false;
}

// Reading also resets: a second call with no failed load in between returns 0 and an empty text.
int32_t CSkeletonSprite_TakeLoadErrors(std::string* lastError) {
    const int32_t count = g_loadErrors;
    *lastError = g_lastLoadError;
    g_loadErrors = 0;
    g_lastLoadError.clear();
    return count;
}

bool CSkeletonSprite::LoadTexts(const std::string& json, const std::string& atlasText,
                                const std::vector<SkeletonPageTexture>& pages) {
    return Read(json.data(), json.size(), atlasText.data(), atlasText.size(), pages);
}

int32_t CSkeletonSprite::GetAtlasPageCount() const {
    return atlas ? int32_t(atlas->pages.size()) : 0;
}

int32_t CSkeletonSprite::GetAtlasPageTexture(int32_t n) const {
    if (!atlas || atlas->pages.empty()) return -1;
    // Page 0 stands in for any index out of range, negative ones included; the empty atlas was
    // ruled out above.
    if (n <= 0 || n >= GetAtlasPageCount()) n = 0;
    return SkeletonPage_Texture(atlas->pages[size_t(n)].get());
}

void CSkeletonSprite::ListAnimations(CDS_List* list) const {
    if (!list || !data) return;
    for (const auto& a : data->animations)
        AppendName(list, a.name);
}

void CSkeletonSprite::ListSkins(CDS_List* list) const {
    if (!list || !data) return;
    for (const auto& s : data->skins)
        AppendName(list, s->name);
}

void CSkeletonSprite::ListBones(CDS_List* list) const {
    if (!list || !data) return;
    for (const auto& b : data->bones)
        AppendName(list, b.name);
}

void CSkeletonSprite::ListSlots(CDS_List* list) const {
    if (!list || !data) return;
    for (const auto& s : data->slots)
        AppendName(list, s.name);
}

void CSkeletonSprite::GetSlotData(CDS_List* list) const {
    if (!list || !data) return;
    // The bone is stored as an index and is turned into its name here.
    for (const auto& s : data->slots)
        SkeletonSlot_AppendData(list, s.name, data->bones[size_t(s.bone)].name, s.attachment);
}

std::vector<std::string> CSkeletonSprite::GetSlotAttachmentNames(const std::string& slot) const {
    // The set both sorts the names and drops repeats, so a name that several skins hold for this
    // slot is listed once.
    std::set<std::string> names;
    // An unknown slot, or no data, gives -1 and so an empty result.
    const int32_t index = data ? data->FindSlot(slot) : -1;
    if (index >= 0)
        for (const auto& skin : data->skins)
            for (const auto& [key, attachment] : skin->attachments)
                if (key.first == index) names.insert(key.second);
    return {names.begin(), names.end()};
}

bool CSkeletonSprite::ComputeBounds(float box[4]) const {
    if (!data) return false;
    // Rooms grow downward, as for every pose of the runner.
    Skel_SetYDown(true);
    // A skeleton of its own is posed here, so no instance's pose is disturbed.
    CSkelSkeleton skeleton(data.get());
    // Poses the skeleton with the skin now set and measures it; it runs again for each skin tried,
    // so the limits start afresh each time.
    const auto extent = [&]() {
        skeleton.SetToSetupPose();
        skeleton.UpdateWorldTransform();
        // Coordinates are truncated as they are taken.
        float l = 2147483648.0f, t = 2147483648.0f, r = -2147483648.0f, b = -2147483648.0f;
        std::vector<float> world;
        for (const CSkelSlot& slot : skeleton.slots) {
            const CSkelAttachment* a = slot.attachment;
            if (!a || (a->kind != SKEL_ATTACHMENT_REGION && a->kind != SKEL_ATTACHMENT_MESH))
                continue;
            if (a->kind == SKEL_ATTACHMENT_REGION) {
                world.resize(8);
                SkelRegion_WorldVertices(*a, skeleton.bones[size_t(slot.bone)], world.data());
            } else {
                // Resized exactly, since the loop below walks the whole vector and would otherwise
                // measure leftovers of a larger attachment.
                world.resize(size_t(a->vertexCount) * 2);
                SkelVertices_World(*a, skeleton, slot, world.data());
            }
            for (size_t i = 0; i + 1 < world.size(); i += 2) {
                // Truncation goes toward zero, so -3.7 becomes -3 and 3.7 becomes 3.
                const float x = std::trunc(world[i]), y = std::trunc(world[i + 1]);
                l = std::min(l, x), r = std::max(r, x);
                t = std::min(t, y), b = std::max(b, y);
            }
        }
        box[0] = l, box[1] = t, box[2] = r, box[3] = b;
        // The limits start inverted, so with no vertex met left stays above right and the result
        // is false. The box is written either way and means nothing on false.
        return l <= r && t <= b;
    };
    skeleton.SetSkin(data->defaultSkin);
    if (extent()) return true;
    // The skins are tried in data order and the first with anything to show decides the box;
    // extents are not merged across skins.
    for (const auto& skin : data->skins) {
        skeleton.SetSkin(skin.get());
        if (extent()) return true;
    }
    return false;
}

int32_t SkeletonPage_Texture(const CSkelAtlasPage* page) {
    const auto* texture = page ? static_cast<SkeletonPageTexture*>(page->rendererObject) : nullptr;
    if (!texture) return -1;
    // The entry is asked at each call, so a change of its texture page is seen at once.
    return texture->tpe ? texture->tpe->texture : texture->textureId;
}

void SkeletonSlot_AppendData(CDS_List* list, const std::string& name, const std::string& bone,
                             const std::string& attachment) {
    const int32_t map =
        DsMap_Create(3, "name", 0.0, name.c_str(), "bone", 0.0, bone.c_str(), "attachment", 0.0,
                     attachment.empty() ? "(none)" : attachment.c_str());
    // The list receives the map's id as a plain real, which scripts use to reach the map.
    RValue v{};
    v.kind = VALUE_REAL;
    v.val = map;
    list->Add(&v);
}
