// Debug drawing: the world's debug view through the drawing primitives, and one body's
// fixtures and joints for physics_draw_debug.
#include <cmath>

#include "runner/draw/primitives/primitives.h"
#include "runner/draw/state/draw_colour.h"
#include "runner/motion/physics/physics_world.h"

namespace {

// Draws physics shapes and joints with the GR_Draw primitives, by two routes. For the whole world,
// the engine calls back into a sink that sets the colour for each drawing and then restores it.
// For a single body, the fixtures and joints are walked directly and drawn in whatever colour is
// current. Both routes multiply metres by a pixels-per-metre factor, which the world route derives
// from pixelToMetreScale and the body route takes from its caller. Colours are packed with red in
// the lowest byte, then green, then blue.
uint32_t ColourWord(PhysColour c) {
    const auto byte = [](float v) {
        return static_cast<uint32_t>(static_cast<int32_t>(v * 256.0f)) & 0xFFu;
    };
    return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16;
}

// Sets the colour for one drawing and puts the previous colour back afterwards.
class ColourScope {
  public:
    // The old colour is read in the initialiser, before the body replaces it.
    explicit ColourScope(uint32_t colour) : m_saved(GR_Draw_GetColour()) {
        GR_Draw_SetColour(colour);
    }
    ~ColourScope() { GR_Draw_SetColour(m_saved); }
    // A copy would restore the colour a second time, at the wrong moment.
    ColourScope(const ColourScope&) = delete;
    ColourScope& operator=(const ColourScope&) = delete;

  private:
    uint32_t m_saved;
};

class CPhysicsDebugRender : public IPhysDebugSink {
  public:
    explicit CPhysicsDebugRender(float inverseScale) : m_k(inverseScale) {}

    void DrawPolygon(const PhysVec* v, int32_t n, PhysColour colour) override {
        ColourScope scope(ColourWord(colour));
        for (int32_t i = 0; i < n; ++i) {
            // The modulo closes the outline: with n = 4, the last edge runs from v[3] to v[0].
            const PhysVec a = v[i], b = v[(i + 1) % n];
            GR_Draw_Line(a.x * m_k, a.y * m_k, b.x * m_k, b.y * m_k);
        }
    }
    void DrawSolidPolygon(const PhysVec* v, int32_t n, PhysColour colour) override {
        ColourScope scope(ColourWord(colour));
        // A fan around v[0], which fills convex polygons: four vertices give triangles 0-1-2 and
        // 0-2-3. Fewer than three draw nothing.
        for (int32_t i = 1; i + 1 < n; ++i)
            GR_Draw_Triangle(v[0].x * m_k, v[0].y * m_k, v[i].x * m_k, v[i].y * m_k,
                             v[i + 1].x * m_k, v[i + 1].y * m_k, false);
    }
    void DrawCircle(PhysVec c, float r, PhysColour colour) override {
        ColourScope scope(ColourWord(colour));
        // The ellipse takes its bounding box: centre (2, 3), radius 1 and factor 10 give (10, 20)
        // to (30, 40). The last argument is true for an outline and false for a filled disc.
        GR_Draw_Ellipse((c.x - r) * m_k, (c.y - r) * m_k, (c.x + r) * m_k, (c.y + r) * m_k, true);
    }
    void DrawSolidCircle(PhysVec c, float r, PhysColour colour) override {
        ColourScope scope(ColourWord(colour));
        GR_Draw_Ellipse((c.x - r) * m_k, (c.y - r) * m_k, (c.x + r) * m_k, (c.y + r) * m_k, false);
    }
    void DrawSegment(PhysVec a, PhysVec b, PhysColour colour) override {
        ColourScope scope(ColourWord(colour));
        GR_Draw_Line(a.x * m_k, a.y * m_k, b.x * m_k, b.y * m_k);
    }
    // Draws the two axes of a frame, each 0.4 metres long for a unit axis. The second is the first
    // turned by a quarter, (-y, x), so an axis of (1, 0) gives (0, 1).
    void DrawTransform(PhysVec p, PhysVec axis) override {
        const float px = p.x * m_k, py = p.y * m_k;
        {
            // The inner block ends this scope before the next one opens, so the second saves the
            // caller's colour and not this one.
            ColourScope scope(0x0000FFu);
            GR_Draw_Line(px, py, (p.x + 0.4f * axis.x) * m_k, (p.y + 0.4f * axis.y) * m_k);
        }
        ColourScope scope(0xFF0000u);
        GR_Draw_Line(px, py, (p.x - 0.4f * axis.y) * m_k, (p.y + 0.4f * axis.x) * m_k);
    }

  private:
    float m_k;
};

} // namespace

// Translates the script's bits one by one, so the engine's flag values may differ from them. For
// example, 65 asks for shapes and pairs; bits without a line here, such as 16 and 32, are ignored.
void CPhysicsWorld::DrawDebug(uint32_t scriptFlags) {
    uint32_t flags = 0;
    if (scriptFlags & 1) flags |= PHYS_DRAW_SHAPES;
    if (scriptFlags & 2) flags |= PHYS_DRAW_JOINTS;
    if (scriptFlags & 4) flags |= PHYS_DRAW_CENTRES;
    if (scriptFlags & 8) flags |= PHYS_DRAW_AABBS;
    if (scriptFlags & 64) flags |= PHYS_DRAW_PAIRS;
    // The scale turns pixels into metres, so its inverse is needed here: 0.1 gives 10 pixels per
    // metre.
    CPhysicsDebugRender render(1.0f / pixelToMetreScale);
    PhysWorld_DrawDebug(world, &render, flags);
}

// Circles and polygons are outlined; fixtures of other kinds, such as edges and chains, draw
// nothing. An object without a body draws nothing at all.
void CPhysicsObject::DrawDebug(float k) const {
    if (!body) return;
    for (PhysFixture* f = PhysBody_FirstFixture(body); f; f = PhysFixture_Next(f)) {
        if (PhysFixture_ShapeKind(f) == PHYS_SHAPE_CIRCLE) {
            // Fixture geometry is local to the body, so it must go through the body's transform
            // before scaling.
            const PhysVec c = PhysBody_GetWorldPoint(body, PhysFixture_CircleCentre(f));
            const float r = PhysFixture_Radius(f);
            GR_Draw_Ellipse((c.x - r) * k, (c.y - r) * k, (c.x + r) * k, (c.y + r) * k, true);
        } else if (PhysFixture_ShapeKind(f) == PHYS_SHAPE_POLYGON) {
            PhysVec v[kPhysMaxPolygonVertices];
            const int32_t n = PhysFixture_PolygonVertices(f, v);
            for (int32_t i = 0; i < n; ++i) {
                const PhysVec a = PhysBody_GetWorldPoint(body, v[i]);
                const PhysVec b = PhysBody_GetWorldPoint(body, v[(i + 1) % n]);
                GR_Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k);
            }
        }
    }
    for (PhysJointEdge* e = PhysBody_FirstJointEdge(body); e; e = PhysJointEdge_Next(e)) {
        PhysJoint* j = PhysJointEdge_Joint(e);
        const PhysVec a = PhysJoint_AnchorA(j), b = PhysJoint_AnchorB(j);
        const float ax = a.x * k, ay = a.y * k;
        switch (PhysJoint_Kind(j)) {
        case PHYS_JOINT_REVOLUTE:
            // The 2-pixel arms are added after scaling, so the cross keeps its size at any k.
            GR_Draw_Line(ax - 2.0f, ay - 2.0f, ax + 2.0f, ay + 2.0f);
            GR_Draw_Line(ax - 2.0f, ay + 2.0f, ax + 2.0f, ay - 2.0f);
            break;
        case PHYS_JOINT_PRISMATIC: {
            const PhysVec p = PhysBody_GetPosition(body);
            GR_Draw_Line(ax, ay, p.x * k, p.y * k);
            break;
        }
        case PHYS_JOINT_DISTANCE:
            GR_Draw_Line(ax, ay, b.x * k, b.y * k);
            break;
        case PHYS_JOINT_PULLEY: {
            // Each body draws the rope from its own anchor to its own ground anchor, plus the line
            // between the ground anchors. Drawing both bodies therefore completes the pulley.
            const bool first = PhysJoint_BodyA(j) == body;
            const PhysVec mine = first ? a : b;
            const PhysVec ga = PhysJoint_GroundAnchorA(j), gb = PhysJoint_GroundAnchorB(j);
            const PhysVec ground = first ? ga : gb;
            GR_Draw_Line(mine.x * k, mine.y * k, ground.x * k, ground.y * k);
            GR_Draw_Line(ga.x * k, ga.y * k, gb.x * k, gb.y * k);
            break;
        }
        default:
            break;
        }
    }
}
