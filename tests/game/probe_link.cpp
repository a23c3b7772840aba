// The link layer's reads through a target, in MainMenu: "link_targets" reads built-in and own
// variables through instance ids, references, object indices, a struct and noone, once through a
// target looked up once and once through Game_GetOf, and prints whether each pair agrees; then
// which entry and self method values run; and the link's answers to built-in queries against the
// built-ins' own; and the fields the game's struct-literal constructors set.
#include <algorithm>
#include <string>
#include <vector>

#include "game/link/game_queries.h"
#include "game/link/game_script.h"
#include "runner/core/instances/instance_id_map.h"
#include "tests/game/game_probe.h"

GAME_VAR(COLLIDEABLE)
GAME_VAR(label)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(bbox_left)
GAME_BUILTIN_VAR(bbox_bottom)
GAME_BUILTIN_VAR(object_index)
GAME_BUILTIN_VAR(id)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(collision_rectangle_list)
GAME_FUNCTION(ds_list_create)
GAME_FUNCTION(ds_list_destroy)
GAME_FUNCTION(ds_list_find_value)
GAME_FUNCTION(real)
GAME_FUNCTION(variable_struct_get)
GAME_FUNCTION(variable_struct_get_names)
GAME_FUNCTION(string)
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")

namespace {

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kNoone = -4;
constexpr int32_t kObjCollider = 17;

// Same kind and same value; a struct or an instance compares as itself.
bool Same(const CValue& a, const CValue& b) {
    return a.Kind() == b.Kind() && a == b;
}

VVObjectBase* Instance(const CValue& id) {
    return reinterpret_cast<VVObjectBase*>(Instance_FindById(id.Int()));
}

// Which compiled entry a method value runs, and with which self: a bound method with its own,
// an unbound one with the caller.
void PrintMethodRuns(VVObjectBase* self, const CValue& first, const CValue& second) {
    const ScriptFunction setSprite = GAME_METHOD_SYMBOL(obj_master2d, set_sprite);
    const ScriptFunction damage = GAME_METHOD_SYMBOL(obj_entity, damage);
    const CValue bound = Game_MakeMethod(setSprite, Instance(first));
    const CValue unbound = Game_MakeMethod(setSprite, nullptr);
    const bool runs[] = {
        Game_MethodRuns(bound, Instance(first), setSprite),
        Game_MethodRuns(bound, Instance(second), setSprite),
        Game_MethodRuns(bound, Instance(first), damage),
        Game_MethodRuns(unbound, Instance(second), setSprite),
        Game_MethodRuns(CValue("set_sprite"), self, setSprite),
        Game_MethodRuns(CValue(), self, setSprite),
    };
    std::string text;
    for (bool r : runs)
        text += r ? '1' : '0';
    Probe_Print("link_method_runs", text);
}

// Rectangles through the link against collision_rectangle_list filling a list, over a table of
// rectangles, targets and flags; and the link's instance_exists against the built-in.
void PrintQueries(VVObjectBase* self, const CValue& first, const CValue& second) {
    struct Box {
        double left, top, right, bottom;
        bool flags;
    };
    const Box boxes[] = {{0, 0, 1000, 1000, true},
                         {0, 0, 1000, 1000, false},
                         {100, 300, 140, 360, true},
                         {690, 80, 710, 100, false},
                         {-50, -50, -10, -10, true}};
    const CValue gone =
        Game_Call(self, f_instance_create_layer, 400, 400, "Instances", kObjCollider);
    Game_Call(self, f_instance_destroy, gone);
    const CValue targets[] = {kObjCollider, first, second, -3, kNoone, gone};
    int32_t lists = 0;
    int32_t agreeing = 0;
    int32_t hits = 0;
    for (const Box& b : boxes) {
        for (const CValue& target : targets) {
            const CValue list = Game_Call(self, f_ds_list_create);
            const int32_t n = Game_Call(self, f_collision_rectangle_list, b.left, b.top, b.right,
                                        b.bottom, target, b.flags, b.flags, list, false)
                                  .Int();
            const std::vector<CValue> got = Game_CollisionRectangleList(
                self, b.left, b.top, b.right, b.bottom, target, b.flags, b.flags);
            bool same = int32_t(got.size()) == n;
            for (int32_t i = 0; same && i < n; ++i)
                same = Same(got[size_t(i)], Game_Call(self, f_ds_list_find_value, list, i));
            Game_Call(self, f_ds_list_destroy, list);
            ++lists;
            agreeing += same;
            hits += n;
        }
    }
    Probe_Print("link_hit_lists", lists);
    Probe_Print("link_hit_lists_agreeing", agreeing);
    Probe_Print("link_hits", hits);
    std::string exists;
    const CValue named[] = {kObjCollider, first, kNoone, gone, CValue(), -3};
    for (const CValue& target : named) {
        const bool link = Game_InstanceExists(self, target);
        exists +=
            link == Game_Call(self, f_instance_exists, target).Bool() ? (link ? '1' : '0') : 'x';
    }
    Probe_Print("link_exists", exists);
    std::string finds;
    for (const CValue& target : named) {
        if (target.IsUndefined()) continue;
        const std::vector<CValue> all = Game_InstanceFindAll(self, target);
        const int32_t n = Game_Call(self, f_instance_number, target).Int();
        bool same = int32_t(all.size()) == n;
        for (int32_t i = 0; same && i <= n; ++i) {
            const CValue builtIn = Game_Call(self, f_instance_find, target, i);
            same = Same(Game_InstanceFind(self, target, i), builtIn) &&
                   (i == n || Same(all[size_t(i)], builtIn));
        }
        finds += same ? std::to_string(n) : "x";
    }
    Probe_Print("link_find_all", finds);
}

// The fields a struct-literal constructor sets on a fresh struct, as "name=value" sorted by name
// (a struct field shows its own field count).
template <class... A>
void PrintLiteral(VVObjectBase* self, const char* fact, ScriptFunction constructor,
                  const A&... args) {
    CValue made = Game_Call(self, f_new_object);
    Game_Script(constructor, made.Raw()->pObj, args...);
    const CValue names = Game_Call(self, f_variable_struct_get_names, made);
    std::vector<std::string> fields;
    for (int32_t i = 0; i < names.Length(); ++i) {
        const CValue value = Game_Call(self, f_variable_struct_get, made, names[i]);
        const std::string shown =
            value.Kind() == VALUE_OBJECT
                ? "{" +
                      std::to_string(Game_Call(self, f_variable_struct_get_names, value).Length()) +
                      "}"
                : Game_Call(self, f_string, value).Text();
        fields.push_back(names[i].Text() + "=" + shown);
    }
    std::sort(fields.begin(), fields.end());
    std::string text;
    for (const std::string& f : fields)
        text += (text.empty() ? "" : ",") + f;
    Probe_Print(fact, text);
}

// The struct literals of the item stacks, a creature's save record and the empty hotbar's record.
void PrintLiterals(VVObjectBase* self) {
    PrintLiteral(self, "link_literal_stack",
                 lfc_Script____struct___0_AT_scr_create_itemstack_AT_scr_create_itemstack, 5, 3,
                 "d");
    PrintLiteral(self, "link_literal_empty_stack",
                 lfc_Script____struct___1_AT_scr_create_itemstack_AT_scr_create_itemstack, -4, 0);
    PrintLiteral(
        self, "link_literal_empty_data",
        lfc_Script____struct___2_AT____struct___1_AT_scr_create_itemstack_AT_scr_create_itemstack);
    PrintLiteral(self, "link_literal_save",
                 lfc_Script____struct___22_AT_save_data_AT_lfc_Object_obj_entity_Create_0, 40, 7,
                 12.5, 30);
    PrintLiteral(
        self, "link_literal_held",
        lfc_Script____struct___38_AT_get_hotbar_item_data_AT_lfc_Object_obj_player_Create_0, 10);
}

void LinkRoom(VVObjectBase* self, int32_t room) {
    if (room != kRoomMainMenu) return;
    const CValue first =
        Game_Call(self, f_instance_create_layer, 120.5, 340, "Instances", kObjCollider);
    const CValue second =
        Game_Call(self, f_instance_create_layer, 700, 90.25, "Instances", kObjCollider);
    Game_SetOf(first, v_COLLIDEABLE, true);
    Game_SetOf(first, v_label, "first");
    Game_SetOf(second, v_label, "second");
    const CValue record = Game_Call(self, f_new_object, "x", 3, "label", "record");
    const CValue targets[] = {
        first,        second, Game_Call(self, f_real, Game_GetOf(second, v_id)),
        kObjCollider, record, kNoone,
    };
    const NameRef* variables[] = {&v_x,    &v_y, &v_bbox_left, &v_bbox_bottom, &v_object_index,
                                  &v_label};
    int32_t pairs = 0;
    int32_t agreeing = 0;
    for (const CValue& target : targets) {
        const CGameTarget once(target);
        for (const NameRef* variable : variables) {
            // A struct has no built-ins, and noone reads undefined for them too.
            if (target.Kind() == VALUE_OBJECT && variable != &v_x && variable != &v_label) continue;
            ++pairs;
            if (Same(once.Get(*variable), Game_GetOf(target, *variable)))
                ++agreeing;
            else
                Probe_Print("link_differs", std::to_string(pairs));
        }
    }
    Probe_Print("link_pairs", pairs);
    Probe_Print("link_agreeing", agreeing);
    Probe_Print("link_second_label", CGameTarget(targets[2]).Get(v_label));
    Probe_Print("link_object_y", CGameTarget(kObjCollider).Get(v_y));
    PrintMethodRuns(self, first, second);
    PrintQueries(self, first, second);
    PrintLiterals(self);
    Probe_End(self);
}

const bool g_registered = Probe_Register({"link_targets", LinkRoom, nullptr});

} // namespace
