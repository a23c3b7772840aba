// The debug views' lists, and the copying and pasting of their values as JSON.
#include "runner/debug/debug_controls.h"

#include "runner/code/settings/debug_flags.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/rvalue_to_string.h"
#include "runner/data/json/json_convert.h"
#include "runner/debug/debug_refs.h"

#include <json-c/json.h>

#include <cstring>

namespace {

// Keeps the linked list of views, whose sections in turn hold controls, and turns a section's
// values into JSON and back. New sections join the last view and new controls the last section of
// that view, so the order of creation decides the nesting. Each level deletes the one below it.
// Values travel through the debug-reference table, with the reference's name as the JSON member.
int32_t g_nextId = 0;
DBGView* g_first = nullptr;
DBGView* g_last = nullptr;

constexpr uint32_t kShowViews = DEBUG_FLAG_SHOWN | DEBUG_FLAG_DEBUG_VIEW;

// Appends at the tail. The item's own next is not reset, so it must be null already, as it is in a
// newly made control.
template <class T> void Link(T* item, T*& first, T*& last) {
    item->previous = last;
    if (last)
        last->next = item;
    else
        first = item;
    last = item;
}

// Each conditional picks the pointer to change, a neighbour's link or the list's end. Removing the
// only item therefore sets both ends to null.
template <class T> void Unlink(T* item, T*& first, T*& last) {
    (item->previous ? item->previous->next : first) = item->next;
    (item->next ? item->next->previous : last) = item->previous;
}

void Save(int32_t ref, json_object* object) {
    const DebugRef* record = DebugRef_At(ref);
    RValue value{};
    // A reference that does not resolve adds no member. The JSON object takes ownership of the
    // converted value, and a second reference of the same name replaces the first.
    if (record && DebugRef_Get(ref, &value))
        json_object_object_add(object, record->name.c_str(), Json_FromRValue(nullptr, &value));
    RValue_Free(&value);
}

void Load(int32_t ref, const char* member, json_object* json) {
    const DebugRef* record = DebugRef_At(ref);
    // Controls are offered every pasted member, so this exact name match is what picks out their
    // own.
    if (!record || record->name != member) return;
    RValue value{};
    Json_ToRValue(&value, member, json);
    DebugRef_Set(ref, &value);
    RValue_Free(&value);
}

} // namespace

DBGControl::DBGControl() : id(g_nextId++) {}

void DBGValueControl::SaveValue(json_object* object) {
    Save(ref, object);
}

void DBGValueControl::LoadValue(const char* member, json_object* value) {
    Load(ref, member, value);
}

DBGButton::DBGButton(std::string text, int32_t reference, int32_t w, int32_t h)
    : label(std::move(text)), ref(reference), width(w), height(h) {
    fullWidth = 1;
}

DBGSprite::DBGSprite(std::string text, int32_t sprite, int32_t frame, int32_t w, int32_t h)
    : label(std::move(text)), spriteRef(sprite), frameRef(frame), width(w), height(h) {}

void DBGSprite::SaveValue(json_object* object) {
    Save(spriteRef, object);
    Save(frameRef, object);
}

void DBGSprite::LoadValue(const char* member, json_object* value) {
    Load(spriteRef, member, value);
    Load(frameRef, member, value);
}

DBGSection::~DBGSection() {
    for (DBGControl* c = first; c;) {
        // The link must be read before the delete destroys it.
        DBGControl* next = c->next;
        delete c;
        c = next;
    }
}

void DBGSection::Append(DBGControl* control) {
    Link(control, first, last);
}

std::string DBGSection::CopyValues() {
    json_object* object = json_object_new_object();
    for (DBGControl* c = first; c; c = c->next)
        c->SaveValue(object);
    // json-c owns the returned text, so it is copied into the string before the object is
    // released.
    std::string text = json_object_to_json_string_ext(object, JSON_C_TO_STRING_PRETTY);
    json_object_put(object);
    return text;
}

void DBGSection::PasteValues(const char* text) {
    json_object* json = json_tokener_parse(text);
    // Text that does not parse gives null, and other JSON such as an array is ignored; the release
    // below accepts null.
    if (json && json_object_get_type(json) == json_type_object) {
        json_object_object_foreach(json, member, value) {
            // The search goes on after a match, so controls whose references share a name all
            // receive the value.
            for (DBGControl* c = first; c; c = c->next)
                c->LoadValue(member, value);
        }
    }
    json_object_put(json);
}

DBGView::~DBGView() {
    for (DBGSection* s = first; s;) {
        auto* next = static_cast<DBGSection*>(s->next);
        delete s;
        s = next;
    }
}

DBGView* DebugViews_First() {
    return g_first;
}

DBGView* DBGView_Create(const char* name, bool visible, int32_t x, int32_t y, int32_t width,
                        int32_t height) {
    auto* view = new DBGView(name, visible, x, y, width, height);
    // The links are DBGControl pointers while the list ends are DBGView pointers, so the ends are
    // worked on as base pointers and cast back.
    DBGControl* first = g_first;
    DBGControl* last = g_last;
    Link<DBGControl>(view, first, last);
    g_first = static_cast<DBGView*>(first);
    g_last = static_cast<DBGView*>(last);
    DebugOverlay_Show(kShowViews);
    return view;
}

DBGSection* DBGSection_Create(const char* name, bool open) {
    // Creating the view sets g_last, which the lines below dereference.
    if (!g_last) DBGView_Create("Default", true, -1, -1, 500, 400);
    auto* section = new DBGSection(name, open);
    DBGControl* first = g_last->first;
    DBGControl* last = g_last->last;
    Link<DBGControl>(section, first, last);
    g_last->first = static_cast<DBGSection*>(first);
    g_last->last = static_cast<DBGSection*>(last);
    DebugOverlay_Show(kShowViews);
    return section;
}

void DebugViews_AddControl(DBGControl* control) {
    // Only g_last needs testing first; DBGSection_Create makes the view too when there is none.
    // The section then owns the control and deletes it, so it must come from new and be in no
    // other list.
    if (!g_last || !g_last->last) DBGSection_Create("Default", true);
    g_last->last->Append(control);
    DebugOverlay_Show(kShowViews);
}

bool DBGView_Exists(const DBGView* view) {
    // Only addresses are compared, so the argument is not dereferenced and may be null.
    for (DBGView* v = g_first; v; v = static_cast<DBGView*>(v->next))
        if (v == view) return true;
    return false;
}

namespace {
// Finds the view that holds the section, because removing a section may change that view's first
// and last.
DBGView* Holder(const DBGSection* section) {
    for (DBGView* v = g_first; v; v = static_cast<DBGView*>(v->next))
        for (DBGControl* s = v->first; s; s = s->next)
            if (s == section) return v;
    return nullptr;
}
} // namespace

bool DBGSection_Exists(const DBGSection* section) {
    return Holder(section) != nullptr;
}

void DBGView_Delete(const DBGView* view) {
    if (!DBGView_Exists(view)) return;
    auto* v = const_cast<DBGView*>(view);
    DBGControl* first = g_first;
    DBGControl* last = g_last;
    // Unlinking comes before the delete, since it reads the view's links and repairs its
    // neighbours.
    Unlink<DBGControl>(v, first, last);
    g_first = static_cast<DBGView*>(first);
    g_last = static_cast<DBGView*>(last);
    delete v;
}

void DBGSection_Delete(const DBGSection* section) {
    DBGView* view = Holder(section);
    if (!view) return;
    auto* s = const_cast<DBGSection*>(section);
    DBGControl* first = view->first;
    DBGControl* last = view->last;
    Unlink<DBGControl>(s, first, last);
    view->first = static_cast<DBGSection*>(first);
    view->last = static_cast<DBGSection*>(last);
    delete s;
}

void DebugViews_Clear() {
    // Each deletion moves g_first to the next view, which ends the loop.
    while (g_first)
        DBGView_Delete(g_first);
}
