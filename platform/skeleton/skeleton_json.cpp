// The skeleton JSON reader: bones, slots, skins (as an array of named skins or as an object keyed
// by skin name), events and animations with their bone, slot, event and draw-order timelines.
#include "platform/skeleton/skeleton_json.h"

#include <json-c/json.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "platform/skeleton/skeleton_attachment.h"

namespace {

// Turns skeleton JSON text into a CSkelData whose names have been resolved to indices and
// pointers. SkelJson_Read parses the text and runs CReader over the tree; CReader fills the data
// section by section, each section looking up names stored by the earlier ones. Inconsistent input
// is reported by throwing ReadError from any depth, which SkelJson_Read catches, dropping the
// half-filled data and passing the message to the caller. Everything kept is copied out of the
// JSON tree, which is released at the end.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Gives null when o is null or not an object, when the key is absent and when its value is JSON
// null, so calls can be nested without checks. The result is borrowed from the tree and must not
// be released.
json_object* Get(json_object* o, const char* key) {
    json_object* v = nullptr;
    if (!o || !json_object_is_type(o, json_type_object) || !json_object_object_get_ex(o, key, &v))
        return nullptr;
    return v;
}

// The fallback applies only to a missing or null value; a value of another type goes through
// json-c's own conversion.
float Float(json_object* o, const char* key, float fallback) {
    json_object* v = Get(o, key);
    return v ? float(json_object_get_double(v)) : fallback;
}

int32_t Int(json_object* o, const char* key, int32_t fallback) {
    json_object* v = Get(o, key);
    return v ? int32_t(json_object_get_int(v)) : fallback;
}

std::string String(json_object* o, const char* key, const std::string& fallback) {
    json_object* v = Get(o, key);
    if (!v || json_object_is_type(v, json_type_null)) return fallback;
    // json-c owns the returned characters, so they are copied into the string before the tree is
    // released.
    return json_object_get_string(v);
}

// Zero for null and for anything that is not an array, which lets loops over optional arrays run
// without a separate check.
size_t Length(json_object* array) {
    return array && json_object_is_type(array, json_type_array) ? json_object_array_length(array)
                                                                : 0;
}

json_object* At(json_object* array, size_t i) {
    return json_object_array_get_idx(array, i);
}

std::vector<float> Floats(json_object* array) {
    std::vector<float> out(Length(array));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = float(json_object_get_double(At(array, i)));
    return out;
}

// Reads the two digits at position 2 * pair: pair 1 of "ff8000" is "80", which is 128. A pair
// beyond the end of the text gives 255, so a channel left out comes out full.
uint32_t Hex(const std::string& text, size_t pair) {
    if (text.size() < 2 * pair + 2) return 255;
    return uint32_t(std::strtoul(text.substr(2 * pair, 2).c_str(), nullptr, 16));
}

// "rrggbbaa" or "rrggbb".
CSkelColour Colour(const std::string& text) {
    CSkelColour c;
    c.r = float(Hex(text, 0)) / 255.0f;
    c.g = float(Hex(text, 1)) / 255.0f;
    c.b = float(Hex(text, 2)) / 255.0f;
    // Eight characters are needed for an alpha pair; "ff8000" therefore gives r = 1, g = 128 /
    // 255, b = 0 and a = 1.
    c.a = text.size() >= 8 ? float(Hex(text, 3)) / 255.0f : 1.0f;
    return c;
}

int32_t BlendMode(const std::string& name) {
    if (name == "additive") return SKEL_BLEND_ADDITIVE;
    if (name == "multiply") return SKEL_BLEND_MULTIPLY;
    if (name == "screen") return SKEL_BLEND_SCREEN;
    // Unknown names fall back to normal blending instead of failing the load.
    return SKEL_BLEND_NORMAL;
}

SkelTransformMode TransformMode(const std::string& name) {
    if (name == "onlyTranslation") return SKEL_TRANSFORM_ONLY_TRANSLATION;
    if (name == "noRotationOrReflection") return SKEL_TRANSFORM_NO_ROTATION_OR_REFLECTION;
    if (name == "noScale") return SKEL_TRANSFORM_NO_SCALE;
    if (name == "noScaleOrReflection") return SKEL_TRANSFORM_NO_SCALE_OR_REFLECTION;
    return SKEL_TRANSFORM_NORMAL;
}

// Holds references to the atlas and to the data being filled, so both must outlive the reader. A
// thrown ReadError leaves the data partly filled, and the caller has to discard it.
class CReader {
  public:
    CReader(const CSkelAtlas& atlas, CSkelData& data) : atlas(atlas), data(data) {}

    void Read(json_object* root) {
        json_object* header = Get(root, "skeleton");
        data.hash = String(header, "hash", "");
        data.version = String(header, "spine", "");
        data.x = Float(header, "x", 0);
        data.y = Float(header, "y", 0);
        data.width = Float(header, "width", 0);
        data.height = Float(header, "height", 0);
        // The order matters: slots look up bones, skins look up slots and check bone indices, and
        // animations look up bones, slots and events. Event keys also keep pointers into
        // data.events, so that vector must not grow once animations are being read.
        ReadBones(Get(root, "bones"));
        ReadSlots(Get(root, "slots"));
        ReadSkins(Get(root, "skins"));
        ReadEvents(Get(root, "events"));
        json_object* animations = Get(root, "animations");
        if (animations && json_object_is_type(animations, json_type_object)) {
            json_object_object_foreach(animations, name, body) ReadAnimation(name, body);
        }
    }

  private:
    const CSkelAtlas& atlas;
    CSkelData& data;

    void ReadBones(json_object* bones) {
        for (size_t i = 0; i < Length(bones); ++i) {
            json_object* b = At(bones, i);
            CSkelBoneData bone;
            bone.name = String(b, "name", "");
            const std::string parent = String(b, "parent", "");
            if (!parent.empty()) {
                // Only bones already stored can be found, so a parent must come before its
                // children in the array. Every stored parent index is therefore lower than the
                // bone's own index; a bone without a parent keeps -1.
                bone.parent = data.FindBone(parent);
                if (bone.parent < 0) throw ReadError("Parent bone not found: " + parent);
            }
            bone.length = Float(b, "length", 0);
            bone.x = Float(b, "x", 0);
            bone.y = Float(b, "y", 0);
            bone.rotation = Float(b, "rotation", 0);
            bone.scaleX = Float(b, "scaleX", 1);
            bone.scaleY = Float(b, "scaleY", 1);
            bone.shearX = Float(b, "shearX", 0);
            bone.shearY = Float(b, "shearY", 0);
            bone.transformMode = TransformMode(String(b, "transform", "normal"));
            data.bones.push_back(bone);
        }
    }

    void ReadSlots(json_object* slots) {
        for (size_t i = 0; i < Length(slots); ++i) {
            json_object* s = At(slots, i);
            CSkelSlotData slot;
            slot.name = String(s, "name", "");
            const std::string bone = String(s, "bone", "");
            slot.bone = data.FindBone(bone);
            if (slot.bone < 0) throw ReadError("Slot bone not found: " + bone);
            // Without a colour entry the slot keeps its default of opaque white.
            if (Get(s, "color")) slot.colour = Colour(String(s, "color", ""));
            if (Get(s, "dark")) {
                // The flag records that a dark colour was given, since the colour value alone
                // could not tell an explicit black from none.
                slot.hasDark = true;
                slot.dark = Colour(String(s, "dark", ""));
            }
            slot.attachment = String(s, "attachment", "");
            slot.blendMode = BlendMode(String(s, "blend", "normal"));
            data.slots.push_back(slot);
        }
    }

    void ReadSkins(json_object* skins) {
        if (!skins) return;
        // In the array form each element carries its own name and an attachments object; in the
        // object form the key is the skin name and the value is that attachments object directly.
        if (json_object_is_type(skins, json_type_array)) {
            for (size_t i = 0; i < Length(skins); ++i)
                ReadSkin(String(At(skins, i), "name", ""), Get(At(skins, i), "attachments"));
        } else if (json_object_is_type(skins, json_type_object)) {
            json_object_object_foreach(skins, name, body) ReadSkin(name, body);
        }
        // The default skin goes first.
        const auto it = std::find_if(data.skins.begin(), data.skins.end(),
                                     [](const auto& s) { return s->name == "default"; });
        if (it != data.skins.end()) {
            // Rotating moves one skin and keeps the order of the others: [a, default, b] becomes
            // [default, a, b]. The skins are held by pointer, so their addresses do not change.
            std::rotate(data.skins.begin(), it, it + 1);
            data.defaultSkin = data.skins.front().get();
        }
    }

    void ReadSkin(const std::string& name, json_object* slots) {
        auto skin = std::make_unique<CSkelSkin>();
        skin->name = name;
        if (slots && json_object_is_type(slots, json_type_object)) {
            // Two levels of keys: slot name, then attachment key. An unknown slot fails the load,
            // while a slot entry that is not an object is passed over.
            json_object_object_foreach(slots, slotName, attachments) {
                const int32_t slot = data.FindSlot(slotName);
                if (slot < 0) throw ReadError(std::string("Slot not found: ") + slotName);
                if (!json_object_is_type(attachments, json_type_object)) continue;
                json_object_object_foreach(attachments, key, body) {
                    CSkelAttachmentPtr a = ReadAttachment(key, body);
                    // Stored under the JSON key, not under a->name, which can differ.
                    // CSkelSkin::Find must therefore be given this key. Null means an unsupported
                    // kind and leaves no entry.
                    if (a) skin->attachments[{slot, key}] = std::move(a);
                }
            }
        }
        data.skins.push_back(std::move(skin));
    }

    // Throws instead of returning null, so the callers can use the reference directly. It refers
    // to the atlas's own region.
    const CSkelAtlasRegion& Region(const std::string& path, const std::string& name) {
        const CSkelAtlasRegion* r = atlas.FindRegion(path);
        if (!r)
            throw ReadError("Region not found in atlas: " + path + " (attachment: " + name + ")");
        return *r;
    }

    void ReadVertices(CSkelAttachment& a, json_object* o, int32_t vertexCount) {
        const std::vector<float> v = Floats(Get(o, "vertices"));
        a.vertexCount = vertexCount;
        // Two numbers per vertex mean plain positions, and bones stays empty to mark that form. A
        // weighted vertex with at least one bone takes five or more numbers, so 4 vertices give 8
        // numbers when plain and at least 20 when each has a bone.
        if (int32_t(v.size()) == 2 * vertexCount) {
            a.vertices = v;
            return;
        }
        // Weighted: per vertex a bone count, then (bone, x, y, weight) for each bone.
        int32_t count = 0;
        // For one vertex, 2, 0, x, y, 0.5, 1, x, y, 0.5 becomes bones {2, 0, 1} and two (x, y,
        // weight) triples in vertices. i steps over the count and then four numbers for each bone.
        for (size_t i = 0; i < v.size(); ++count) {
            const int32_t n = int32_t(v[i++]);
            if (n < 0) throw ReadError("Negative bone count in " + a.name);
            a.bones.push_back(n);
            for (int32_t k = 0; k < n; ++k, i += 4) {
                // Checked before reading, because the bone count comes from the input and could
                // claim more entries than the list holds.
                if (i + 3 >= v.size())
                    throw ReadError("Weighted vertices are cut short in " + a.name);
                const int32_t bone = int32_t(v[i]);
                // Relies on the bones having been read already; a valid index here lets later code
                // look up the bone by it.
                if (bone < 0 || size_t(bone) >= data.bones.size())
                    throw ReadError("Vertex bone out of range in " + a.name);
                a.bones.push_back(bone);
                a.vertices.insert(a.vertices.end(), {v[i + 1], v[i + 2], v[i + 3]});
            }
        }
        // The walk counts the vertices it really found, which must agree with the number the
        // caller took from the uvs or the vertexCount field.
        if (count != vertexCount) throw ReadError("Vertex count mismatch in " + a.name);
    }

    CSkelAttachmentPtr ReadAttachment(const std::string& key, json_object* o) {
        auto a = std::make_shared<CSkelAttachment>();
        // The defaults chain: the name falls back to the key and the path to the name. Key "hand"
        // with only a name "hand2" therefore looks up the atlas region "hand2".
        a->name = String(o, "name", key);
        a->path = String(o, "path", a->name);
        if (Get(o, "color")) a->colour = Colour(String(o, "color", ""));
        const std::string type = String(o, "type", "region");
        if (type == "region") {
            a->kind = SKEL_ATTACHMENT_REGION;
            a->x = Float(o, "x", 0);
            a->y = Float(o, "y", 0);
            a->rotation = Float(o, "rotation", 0);
            a->scaleX = Float(o, "scaleX", 1);
            a->scaleY = Float(o, "scaleY", 1);
            a->width = Float(o, "width", 32);
            a->height = Float(o, "height", 32);
            // Called last, so the attachment it receives already has its placement and size filled
            // in.
            SkelRegion_SetRegion(*a, Region(a->path, a->name));
            return a;
        }
        if (type == "mesh") {
            a->kind = SKEL_ATTACHMENT_MESH;
            const std::vector<float> uvs = Floats(Get(o, "uvs"));
            // A mesh has no vertex count of its own: 8 uv numbers mean 4 vertices, and the vertex
            // list has to match that.
            ReadVertices(*a, o, int32_t(uvs.size() / 2));
            json_object* triangles = Get(o, "triangles");
            for (size_t i = 0; i < Length(triangles); ++i) {
                const int32_t t = json_object_get_int(At(triangles, i));
                // Tested while still a 32-bit value, before narrowing to 16 bits could turn a
                // wrong index into a plausible one.
                if (t < 0 || t >= a->vertexCount)
                    throw ReadError("Triangle index out of range in " + a->name);
                a->triangles.push_back(uint16_t(t));
            }
            SkelMesh_SetRegion(*a, uvs, Region(a->path, a->name));
            return a;
        }
        if (type == "boundingbox" || type == "clipping") {
            a->kind = type == "clipping" ? SKEL_ATTACHMENT_CLIPPING : SKEL_ATTACHMENT_BOUNDING_BOX;
            ReadVertices(*a, o, Int(o, "vertexCount", 0));
            if (a->kind == SKEL_ATTACHMENT_CLIPPING)
                a->endSlot = data.FindSlot(String(o, "end", ""));
            return a;
        }
        // ReadSkin leaves null results out of the skin, so an unsupported kind does not fail the
        // load.
        return nullptr; // kinds the runner does not draw
    }

    void ReadEvents(json_object* events) {
        if (!events || !json_object_is_type(events, json_type_object)) return;
        json_object_object_foreach(events, name, body) {
            CSkelEventData e;
            e.name = name;
            // These values are the defaults that ReadEventTimeline uses for keys without their own
            // numbers.
            e.intValue = Int(body, "int", 0);
            e.floatValue = Float(body, "float", 0);
            e.stringValue = String(body, "string", "");
            data.events.push_back(e);
        }
    }

    // Accepts three forms: a string, an array of control points, or a number with c2, c3 and c4
    // beside it. Without a curve entry, or with a string other than "stepped", the key stays
    // linear.
    static void ReadCurve(CSkelKey& key, json_object* o) {
        json_object* curve = Get(o, "curve");
        if (!curve) return;
        if (json_object_is_type(curve, json_type_string)) {
            if (std::string(json_object_get_string(curve)) == "stepped")
                key.curve = SKEL_CURVE_STEPPED;
            return;
        }
        key.curve = SKEL_CURVE_BEZIER;
        if (json_object_is_type(curve, json_type_array)) {
            // Control points in time and value units; normalised once the next key is known.
            const std::vector<float> c = Floats(curve);
            for (size_t i = 0; i < 4 && i < c.size(); ++i)
                key.bezier[i] = c[i];
            // Bone keys use just values[0] and values[1], which leaves values[3] free to carry
            // this mark until NormaliseCurves clears it.
            key.values[3] = 1.0f; // marks the absolute form
            return;
        }
        // This form already holds fractions of the span, so it carries no mark and NormaliseCurves
        // passes over it. A lone curve number n gives the control points (n, 0) and (1, 1).
        key.bezier[0] = float(json_object_get_double(curve));
        key.bezier[1] = Float(o, "c2", 0);
        key.bezier[2] = Float(o, "c3", 1);
        key.bezier[3] = Float(o, "c4", 1);
    }

    // Turns absolute control points into fractions of each key's span.
    static void NormaliseCurves(CSkelTimeline& t) {
        // Needs the complete key list, since each span runs to the next key. From time 1, value 10
        // to time 3, value 30, the points (1.5, 10) and (2.5, 30) become (0.25, 0) and (0.75, 1).
        for (size_t i = 0; i < t.keys.size(); ++i) {
            CSkelKey& k = t.keys[i];
            if (k.curve != SKEL_CURVE_BEZIER || k.values[3] != 1.0f) continue;
            k.values[3] = 0.0f;
            // The last key has no span to divide by, so its curve falls back to linear.
            if (i + 1 == t.keys.size()) {
                k.curve = SKEL_CURVE_LINEAR;
                continue;
            }
            const CSkelKey& n = t.keys[i + 1];
            const float dt = n.time - k.time, dv = n.values[0] - k.values[0];
            // A zero time or value difference would divide by zero; the points then take 0 and 1,
            // the two ends of the span.
            k.bezier[0] = dt != 0 ? (k.bezier[0] - k.time) / dt : 0.0f;
            k.bezier[2] = dt != 0 ? (k.bezier[2] - k.time) / dt : 1.0f;
            k.bezier[1] = dv != 0 ? (k.bezier[1] - k.values[0]) / dv : 0.0f;
            k.bezier[3] = dv != 0 ? (k.bezier[3] - k.values[0]) / dv : 1.0f;
        }
    }

    // The animation lasts at least until the timeline's last key.
    static void AddTimeline(CSkelAnimation& anim, CSkelTimeline&& t) {
        // Taking the last key as the latest relies on the keys being in time order. The time is
        // read before t is moved away. Timelines ending at 0.8 and 1.5 give a duration of 1.5.
        if (!t.keys.empty()) anim.duration = std::max(anim.duration, t.keys.back().time);
        anim.timelines.push_back(std::move(t));
    }

    void ReadBoneTimelines(CSkelAnimation& anim, const char* boneName, json_object* body) {
        const int32_t bone = data.FindBone(boneName);
        if (bone < 0) throw ReadError(std::string("Bone not found: ") + boneName);
        json_object_object_foreach(body, kind, keys) {
            CSkelTimeline t;
            t.target = bone;
            const std::string k = kind;
            // The value of an omitted x or y: 0 leaves a translation or shear unchanged, while a
            // scale needs 1.
            float fallback = 0.0f;
            if (k == "rotate") {
                t.kind = SKEL_TIMELINE_ROTATE;
            } else if (k == "translate") {
                t.kind = SKEL_TIMELINE_TRANSLATE;
            } else if (k == "scale") {
                t.kind = SKEL_TIMELINE_SCALE;
                fallback = 1.0f;
            } else if (k == "shear") {
                t.kind = SKEL_TIMELINE_SHEAR;
            } else {
                // An unknown timeline kind is dropped whole, and the animation still loads without
                // it.
                continue;
            }
            for (size_t i = 0; i < Length(keys); ++i) {
                json_object* o = At(keys, i);
                CSkelKey key;
                key.time = Float(o, "time", 0);
                if (t.kind == SKEL_TIMELINE_ROTATE) {
                    // "value" takes precedence over "angle"; with neither, the rotation is 0.
                    key.values[0] = Float(o, "value", Float(o, "angle", 0));
                } else {
                    key.values[0] = Float(o, "x", fallback);
                    key.values[1] = Float(o, "y", fallback);
                }
                ReadCurve(key, o);
                t.keys.push_back(key);
            }
            NormaliseCurves(t);
            AddTimeline(anim, std::move(t));
        }
    }

    void ReadSlotTimelines(CSkelAnimation& anim, const char* slotName, json_object* body) {
        const int32_t slot = data.FindSlot(slotName);
        if (slot < 0) throw ReadError(std::string("Slot not found: ") + slotName);
        json_object_object_foreach(body, kind, keys) {
            CSkelTimeline t;
            t.target = slot;
            const std::string k = kind;
            if (k == "attachment") {
                t.kind = SKEL_TIMELINE_ATTACHMENT;
            } else if (k == "color" || k == "rgba") {
                t.kind = SKEL_TIMELINE_COLOUR;
            } else {
                continue;
            }
            for (size_t i = 0; i < Length(keys); ++i) {
                json_object* o = At(keys, i);
                CSkelKey key;
                key.time = Float(o, "time", 0);
                if (t.kind == SKEL_TIMELINE_ATTACHMENT) {
                    // A missing or null name becomes "", the form a key uses for showing no
                    // attachment.
                    key.name = String(o, "name", "");
                } else {
                    const CSkelColour c = Colour(String(o, "color", "ffffffff"));
                    key.values[0] = c.r;
                    key.values[1] = c.g;
                    key.values[2] = c.b;
                    key.values[3] = c.a;
                    ReadCurve(key, o);
                    // Absolute control points are not used for colours.
                    if (key.curve == SKEL_CURVE_BEZIER &&
                        json_object_is_type(Get(o, "curve"), json_type_array))
                        key.curve = SKEL_CURVE_LINEAR;
                }
                t.keys.push_back(key);
            }
            AddTimeline(anim, std::move(t));
        }
    }

    void ReadEventTimeline(CSkelAnimation& anim, json_object* keys) {
        CSkelTimeline t;
        t.kind = SKEL_TIMELINE_EVENT;
        for (size_t i = 0; i < Length(keys); ++i) {
            json_object* o = At(keys, i);
            const std::string name = String(o, "name", "");
            const CSkelEventData* e = data.FindEvent(name);
            if (!e) throw ReadError("Event not found: " + name);
            CSkelKey key;
            key.time = Float(o, "time", 0);
            key.event.data = e;
            key.event.time = key.time;
            // Numbers missing from the key come from the event's defaults. The string is not
            // filled in that way: hasString tells whether the key set one, so a reader of the key
            // can otherwise use the string in event.data.
            key.event.intValue = Int(o, "int", e->intValue);
            key.event.floatValue = Float(o, "float", e->floatValue);
            key.event.hasString = Get(o, "string") != nullptr;
            key.event.stringValue = String(o, "string", "");
            t.keys.push_back(key);
        }
        AddTimeline(anim, std::move(t));
    }

    void ReadDrawOrderTimeline(CSkelAnimation& anim, json_object* keys) {
        CSkelTimeline t;
        t.kind = SKEL_TIMELINE_DRAW_ORDER;
        const int32_t n = int32_t(data.slots.size());
        for (size_t i = 0; i < Length(keys); ++i) {
            json_object* o = At(keys, i);
            CSkelKey key;
            key.time = Float(o, "time", 0);
            json_object* offsets = Get(o, "offsets");
            // Without offsets the key's order stays empty, which stands for the setup order.
            if (offsets) {
                key.order.assign(size_t(n), -1);
                std::vector<int32_t> unchanged;
                int32_t original = 0;
                // Places the moved slots and gathers the others in order. With four slots and slot
                // 0 offset by 2, order[2] is 0 and unchanged ends as {1, 2, 3}. original only
                // moves forward, so the entries have to list their slots in ascending order.
                for (size_t k = 0; k < Length(offsets); ++k) {
                    json_object* e = At(offsets, k);
                    const int32_t slot = data.FindSlot(String(e, "slot", ""));
                    if (slot < 0) throw ReadError("Draw-order slot not found");
                    while (original != slot)
                        unchanged.push_back(original++);
                    const int32_t to = original + Int(e, "offset", 0);
                    if (to < 0 || to >= n) throw ReadError("Draw-order offset out of range");
                    key.order[size_t(to)] = original++;
                }
                while (original < n)
                    unchanged.push_back(original++);
                // Filling from the back lets pop_back hand out the unmoved slots in their old
                // relative order. The example gives 3 to place 3, 2 to place 1 and 1 to place 0,
                // so the order is {1, 2, 0, 3}.
                for (int32_t k = n - 1; k >= 0; --k)
                    if (key.order[size_t(k)] == -1) {
                        // Two moved slots sent to the same place leave more gaps than unmoved
                        // slots, which shows up here as the list running out.
                        if (unchanged.empty()) throw ReadError("Draw-order offsets overlap");
                        key.order[size_t(k)] = unchanged.back();
                        unchanged.pop_back();
                    }
            }
            t.keys.push_back(key);
        }
        AddTimeline(anim, std::move(t));
    }

    void ReadAnimation(const char* name, json_object* body) {
        CSkelAnimation anim;
        anim.name = name;
        json_object* bones = Get(body, "bones");
        if (bones && json_object_is_type(bones, json_type_object)) {
            json_object_object_foreach(bones, boneName, timelines)
                ReadBoneTimelines(anim, boneName, timelines);
        }
        json_object* slots = Get(body, "slots");
        if (slots && json_object_is_type(slots, json_type_object)) {
            json_object_object_foreach(slots, slotName, timelines)
                ReadSlotTimelines(anim, slotName, timelines);
        }
        if (json_object* events = Get(body, "events")) ReadEventTimeline(anim, events);
        json_object* order = Get(body, "drawOrder");
        // Both spellings are accepted, the capitalised one first.
        if (!order) order = Get(body, "draworder");
        if (order) ReadDrawOrderTimeline(anim, order);
        // Added only when complete, with its duration already raised to the longest timeline by
        // AddTimeline.
        data.animations.push_back(std::move(anim));
    }
};

} // namespace

std::unique_ptr<CSkelData> SkelJson_Read(const char* text, size_t length, const CSkelAtlas& atlas,
                                         std::string* error) {
    json_tokener* tokener = json_tokener_new();
    // The length is passed explicitly, so the text need not end in a zero byte.
    json_object* root = json_tokener_parse_ex(tokener, text, int(length));
    // The error has to be fetched before the tokener that holds it is freed.
    const json_tokener_error parseError = json_tokener_get_error(tokener);
    json_tokener_free(tokener);
    if (!root || parseError != json_tokener_success) {
        if (error) *error = std::string("Invalid JSON: ") + json_tokener_error_desc(parseError);
        // json-c accepts null here, so this is valid whether or not a tree was built.
        json_object_put(root);
        return nullptr;
    }
    auto data = std::make_unique<CSkelData>();
    try {
        if (!json_object_is_type(root, json_type_object))
            throw ReadError("Invalid JSON: not an object");
        CReader(atlas, *data).Read(root);
    } catch (const ReadError& e) {
        // The message is written only if the caller asked for one. Resetting data makes the
        // function return null, so a partly read skeleton does not get out.
        if (error) *error = e.what();
        data.reset();
    }
    // Reached after success and after a ReadError alike; it drops the one reference held on the
    // root, and with it the tree that the reader only borrowed from.
    json_object_put(root);
    return data;
}
