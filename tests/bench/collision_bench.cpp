// The collision tree under load: n instances wandering in one room at a constant density, each
// step moving all of them and running the collision pass, and each instance asking a
// place-meeting query at its next position.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "runner/core/instances/instance.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/run/collision/collision_queries.h"
#include "runner/run/collision/collision_tree.h"
#include "runner/run/events/event.h"
#include "runner/run/objects/object.h"
#include "runner/run/rooms/room.h"

namespace {

// A room of n 8 × 8 instances of one object that collides with itself, about one instance per
// 32 × 32 cell.
class BenchRoom {
  public:
    explicit BenchRoom(int32_t n) : m_side(std::sqrt(static_cast<float>(n)) * 32.0f) {
        auto* s = new CSprite();
        s->width = s->height = 8;
        s->frameCount = 1;
        s->bboxRight = s->bboxBottom = 7.0f;
        m_sprite = Sprite_Add(s);
        auto* o = new CObject(0, "obj_ball");
        o->spriteIndex = m_sprite;
        o->flags |= OBJECT_COLLISIONS;
        o->events.InsertPtr(Event_Key(EVENT_COLLISION, 0), &m_event);
        Object_Table().Insert(0, o);
        Run_SetCurrentRoom(&m_room);
        CollisionTree_Reset();
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> at(0.0f, m_side), speed(-2.0f, 2.0f);
        for (int32_t k = 0; k < n; ++k) {
            auto* i = new CInstance(at(rng), at(rng), 100000 + k, 0, true);
            i->hspeed = speed(rng);
            i->vspeed = speed(rng);
            m_room.active.Append(i);
            m_instances.push_back(i);
        }
        Collision_ProcessEvents();
    }
    ~BenchRoom() {
        for (CInstance* i : m_instances) {
            m_room.active.Unlink(i);
            delete i;
        }
        CollisionTree_Reset();
        g_CollisionTree = CollisionTreeState{};
        Run_SetCurrentRoom(nullptr);
        Object_Table().Clear();
        Sprite_FreeAll();
    }
    BenchRoom(const BenchRoom&) = delete;
    BenchRoom& operator=(const BenchRoom&) = delete;

    // Every instance moves by its speed, turning back at the walls.
    void Move() {
        for (CInstance* i : m_instances) {
            float x = i->x + i->hspeed, y = i->y + i->vspeed;
            if (x < 0.0f || x > m_side) i->hspeed = -i->hspeed;
            if (y < 0.0f || y > m_side) i->vspeed = -i->vspeed;
            i->xprevious = i->x;
            i->yprevious = i->y;
            i->SetPosition(x, y);
        }
    }

    int32_t PlaceQueries() {
        int32_t meetings = 0;
        for (CInstance* i : m_instances)
            meetings += Command_PlaceMeeting(i, 0, i->x + i->hspeed, i->y + i->vspeed);
        return meetings;
    }

  private:
    float m_side;
    int32_t m_sprite = -1;
    CRoom m_room;
    CEvent m_event{nullptr, 0}; // shared by the object, not owned by it
    std::vector<CInstance*> m_instances;
};

void BM_CollisionPassStep(benchmark::State& state) {
    BenchRoom room(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        room.Move();
        Collision_ProcessEvents();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CollisionPassStep)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oNLogN);

void BM_PlaceMeetingPerInstance(benchmark::State& state) {
    BenchRoom room(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        room.Move();
        benchmark::DoNotOptimize(room.PlaceQueries());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PlaceMeetingPerInstance)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oNLogN);

} // namespace

BENCHMARK_MAIN();
