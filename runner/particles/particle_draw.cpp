// Drawing a system: every enabled emitter's particles in the system's draw order, each as a
// sprite frame, its shape's embedded image or a quad of the shape's own texture, with additive
// blending switched per type and restored after each range.
#include <cmath>

#include "runner/draw/primitives/primitive_vertex.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/state/draw_corner_colours.h"
#include "runner/draw/state/draw_depth.h"
#include "runner/gfx/images/colour_convert.h"
#include "runner/gfx/pages/embedded_images.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/state/views_dirty.h"
#include "runner/gfx/textures/texture_draw.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/particles/particle_state.h"
#include "runner/particles/particles.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/sequence/skeleton_sprite.h"

namespace {

// The render states BlendGuard saves and puts back; the order only has to match between saving and
// restoring.
constexpr int32_t kBlendStates[4] = {6, 7, 34, 35};
constexpr float kDegToRad = 0.017453292f;

// Switches additive blending on and off with as few state changes as possible. The states are
// saved once on construction, Want acts only when the wish differs from the current mode, and the
// destructor restores them if the range ended while additive. Ten additive particles in a row
// therefore cost one switch on and one restore.
struct BlendGuard {
    uint32_t saved[4];
    bool additive = false;

    BlendGuard() {
        for (int32_t k = 0; k < 4; ++k)
            saved[k] = RenderStateManager::GetRenderState(kBlendStates[k]);
    }
    ~BlendGuard() {
        if (additive) Restore();
    }
    void Restore() {
        for (int32_t k = 0; k < 4; ++k)
            RenderStateManager::SetRenderState(kBlendStates[k], saved[k]);
        additive = false;
    }
    void Want(bool on) {
        if (on && !additive) {
            RenderStateManager::SetBlendMode(1);
            additive = true;
        } else if (!on && additive) {
            Restore();
        }
    }
};

// Draws two triangles centred on the point. The half size is 32 times the scale, so a scale of 1
// gives a 64 by 64 quad, the same centre and extent that the origin of 32, 32 gives an embedded
// image.
void DrawFallbackQuad(int32_t texture, float px, float py, float xs, float ys, float angle,
                      uint32_t colour, float alpha) {
    GPUTexture* gpu = GR_Texture_GetGPU(texture);
    if (!gpu) return;
    auto* v = static_cast<TexturedVertex*>(
        VertexBuilder_Reserve(PRIMITIVE_TRIANGLELIST, gpu, VERTEX_FORMAT_TEXTURED, 6));
    // Without room for six vertices the particle is left out.
    if (!v) return;
    // Only the centre is cut to whole pixels; the corner offsets keep their fractions.
    const float x = std::trunc(px), y = std::trunc(py);
    const float hx = 32 * xs, hy = 32 * ys;
    const float dx[4] = {-hx, hx, hx, -hx}, dy[4] = {-hy, -hy, hy, hy};
    float cx[4], cy[4];
    // An angle this close to zero skips the sine and cosine and gives exact axis-aligned corners.
    if (std::fabs(angle) < 0.0001f) {
        for (int32_t k = 0; k < 4; ++k) {
            cx[k] = x + dx[k];
            cy[k] = y + dy[k];
        }
    } else {
        const float theta = angle * kDegToRad;
        const float c = std::cos(theta), s = std::sin(theta);
        for (int32_t k = 0; k < 4; ++k) {
            // The angle is in degrees. At 90 the offset (32, 0) becomes (0, -32), so the right
            // edge turns towards smaller y.
            cx[k] = x + dx[k] * c + dy[k] * s;
            cy[k] = y - dx[k] * s + dy[k] * c;
        }
    }
    uint32_t corners[4];
    GR_Draw_GetCornerColours(colour, alpha, corners);
    const float z = Draw_GetDepth();
    const float u[4] = {0, 1, 1, 0}, w[4] = {0, 0, 1, 1};
    // Four corners make six vertices: triangle 0, 1, 2 and triangle 2, 3, 0 share the diagonal.
    const int32_t order[6] = {0, 1, 2, 2, 3, 0};
    for (int32_t k = 0; k < 6; ++k) {
        const int32_t c = order[k];
        v[k] = {u[c], w[c], corners[c], cx[c], cy[c], z};
    }
}

// The frames a stretched animation runs over: a skeleton's are its first animation's duration.
float AnimationLength(const CSprite& sprite) {
    if (!sprite.IsSkeleton()) return float(sprite.frameCount);
    const CSkeletonSprite* k = sprite.skeletonData;
    // A skeleton without data or animations has length 0, which holds a stretched animation at its
    // start frame.
    if (!k || !k->data || k->data->animations.empty()) return 0;
    return k->data->animations[0].duration;
}

// What an unstretched animation advances each draw: a skeleton's by the target frame rate.
float FrameStep(const CSprite& sprite) {
    const float s = sprite.IsSkeleton() ? float(g_FrameClock.GetFPS()) : 1.0f;
    return s > 0 ? 1 / s : 0;
}

// False when drawing of the range must end.
bool DrawOne(const ParticleSystemInstance& s, Particle& p, float ox, float oy, int32_t colour,
             float alpha, BlendGuard& blend) {
    const ParticleType* t = ParticleType_Get(p.type);
    // A particle whose type is gone is skipped, and the rest of the range still draws.
    if (!t) return true;
    CSprite* sprite = Sprite_Exists(t->sprite) ? Sprite_Get(t->sprite) : nullptr;
    // Neither a sprite nor a valid shape: this ends the whole range, and it also guards the table
    // lookups by shape further down.
    if (!sprite && (t->shape < 0 || t->shape >= PARTICLE_SHAPE_COUNT)) return false;
    if (sprite) {
        if (sprite->frameCount <= 0) return false;
        if (t->animate) {
            // Stretched animation is worked out from the age: with 8 frames, a life of 30 and a
            // start frame of 0, age 15 shows frame 4. Unstretched animation adds to the stored
            // frame, so it depends on how often the particle is drawn.
            if (t->stretch)
                p.frame = float(p.frameStart) +
                          float(p.age) * AnimationLength(*sprite) / float(p.life == 0 ? 1 : p.life);
            else
                p.frame += FrameStep(*sprite);
        }
    }
    const float angle = p.angle + (t->angRelative ? p.direction : 0) +
                        Particle_Wiggle(p.age + 2 * p.seed, 16) * t->angWiggle;
    // Both sizes use the same wiggle value, so width and height swell together. The seed shifts
    // particles of equal age out of step, and the angle uses twice the seed to differ from the
    // size.
    const float xs = (p.xsize + Particle_Wiggle(p.age + p.seed, 16) * t->sizeXWiggle) * t->xscale;
    const float ys = (p.ysize + Particle_Wiggle(p.age + p.seed, 16) * t->sizeYWiggle) * t->yscale;
    blend.Want(t->additive);
    const uint32_t c =
        Colour_Multiply(uint32_t(s.colour), Colour_Multiply(uint32_t(p.colour), uint32_t(colour)));
    const float a = s.alpha * p.alpha * alpha;
    const float x = ox + p.x, y = oy + p.y;
    if (sprite) {
        sprite->Draw(p.frame, x, y, xs, ys, angle, c, a);
    } else if (const EmbeddedImage* image = g_Particles.shapeImages[t->shape]) {
        GR_TPE_Draw(image->entry, 32, 32, x, y, xs, ys, angle * kDegToRad, c, a);
    } else {
        DrawFallbackQuad(g_Particles.shapeTextures[t->shape], x, y, xs, ys, angle, c, a);
    }
    return true;
}

} // namespace

// Walks from first up to but not including end. The test is for inequality, so step must land
// exactly on end: three particles drawn backwards are 2, 1, 0 and stop at -1.
void ParticleEmitter_DrawParticles(const ParticleSystemInstance& s, ParticleEmitter& e,
                                   int32_t first, int32_t end, int32_t step, int32_t colour,
                                   float alpha) {
    // In global space the system's position went into the particles when they were emitted, so
    // adding it again would shift them twice.
    const float ox = s.globalSpace ? 0 : s.x, oy = s.globalSpace ? 0 : s.y;
    BlendGuard blend;
    for (int32_t i = first; i != end; i += step) {
        Particle& p = e.particles[size_t(i)];
        if (p.life <= 0) break;
        if (!DrawOne(s, p, ox, oy, colour, alpha, blend)) break;
    }
}

void ParticleSystem_Draw(int32_t system, int32_t colour, float alpha) {
    ParticleSystemInstance* s = ParticleSystem_Get(system);
    if (!s) return;
    Matrix saved;
    // Global particles already hold world positions, so the world matrix is set to identity while
    // they draw. Views are marked dirty after each matrix change.
    if (s->globalSpace) {
        GR_GetMatrix(MATRIX_WORLD, saved);
        GR_SetMatrix(MATRIX_WORLD, Matrix_Identity());
        GR_MarkViewsDirty();
    }
    for (ParticleEmitter* e : s->emitters) {
        if (!e->enabled || e->count == 0) continue;
        // New particles are appended at the end of the array, so counting up draws them last, on
        // top of older ones.
        if (s->oldtonew)
            ParticleEmitter_DrawParticles(*s, *e, 0, e->count, 1, colour, alpha);
        else
            ParticleEmitter_DrawParticles(*s, *e, e->count - 1, -1, -1, colour, alpha);
    }
    if (s->globalSpace) {
        GR_SetMatrix(MATRIX_WORLD, saved);
        GR_MarkViewsDirty();
    }
}
