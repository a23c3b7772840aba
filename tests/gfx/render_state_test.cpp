// The render-state manager: dirty tracking against the state cache, the state stack and its
// limits, blend modes and the written state block.
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/state_cache.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "tests/gfx/gfx_fixture.h"

#include <cstring>

namespace {

using RenderStates = GfxTest;

// Two textured triangles' worth of vertices.
void ReserveList() {
    // VERTEX_FORMAT_COLOUR also serves as the vertex size in bytes, so the memset clears exactly
    // the three reserved vertices.
    std::memset(VertexBuilder_Reserve(PRIMITIVE_TRIANGLELIST, nullptr, VERTEX_FORMAT_COLOUR, 3), 0,
                3 * VERTEX_FORMAT_COLOUR);
}

// Dirtiness depends on a difference from the cached value, not on a setter having been called.
// Cull mode goes from 0 to 2 and back before the second reserve, which then extends the first: 3 +
// 3 = 6 vertices in one draw.
TEST_F(RenderStates, ASettingPutBackBeforeTheFlushStaysCleanAndKeepsTheBatch) {
    Init();
    ReserveList();
    RenderStateManager::SetRenderState(RS_CULLMODE, 2);
    EXPECT_NE(RenderStateManager::AnyDirty(), 0u);
    RenderStateManager::SetRenderState(RS_CULLMODE, 0);
    EXPECT_EQ(RenderStateManager::AnyDirty(), 0u);
    ReserveList();
    VertexBuilder_Flush();
    const auto draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u) << "the two reserves joined";
    EXPECT_EQ(draws[0].count, 6u);
    EXPECT_TRUE(Context().Calls("RSSetState").empty()) << "nothing was handed over";

    // A change that stays breaks the batch and reaches the cache at the flush.
    ReserveList();
    // This time the change is still in force at the second reserve. The vertices before it belong
    // to the old cull mode, so they need a draw of their own.
    RenderStateManager::SetRenderState(RS_CULLMODE, 2);
    ReserveList();
    VertexBuilder_Flush();
    EXPECT_EQ(TakeDraws().size(), 2u);
    EXPECT_EQ(g_StateCache.values.cullMode, 2u);
}

// Push number i stores alpha reference i, so a value read back names the push it came from. The
// 32nd push prints a message and leaves the depth at 31.
TEST_F(RenderStates, TheStackHoldsThirtyOnePushesAndReportsItsEnds) {
    Init();
    for (int i = 1; i <= 31; ++i) {
        RenderStateManager::SetRenderState(RS_ALPHAREF, uint32_t(i));
        RenderStateManager::PushStates();
    }
    EXPECT_TRUE(console.text.empty());
    RenderStateManager::SetRenderState(RS_ALPHAREF, 32);
    RenderStateManager::PushStates();
    EXPECT_EQ(console.text, "GPU state stack has run out of space\n");
    EXPECT_EQ(RenderStateManager::StackDepth(), 31);
    // 99 is never pushed, so the pop must overwrite it. Getting 31 rather than 32 shows that the
    // refused push left the top entry alone.
    RenderStateManager::SetRenderState(RS_ALPHAREF, 99);
    RenderStateManager::PopStates(false);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_ALPHAREF), 31u) << "the 31st push";

    while (RenderStateManager::StackDepth() > 0)
        RenderStateManager::PopStates(false);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_ALPHAREF), 1u);
    console.text.clear();
    // A pop at depth 0 still changes state: besides printing the message it loads entry 0, which
    // holds the 1 from the first push, and the 77 is lost.
    RenderStateManager::SetRenderState(RS_ALPHAREF, 77);
    RenderStateManager::PopStates(false);
    EXPECT_EQ(console.text, "Attempting to drop below bottom of GPU state stack\n");
    EXPECT_EQ(RenderStateManager::StackDepth(), 0);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_ALPHAREF), 1u) << "entry 0 again";
}

// Peeking gives the last pushed value, 9, although 3 has been set since. An empty stack gives 0
// with a message; id 38, just past the highest id, also gives 0.
TEST_F(RenderStates, PeekReadsThePushedValue) {
    Init();
    EXPECT_EQ(RenderStateManager::PeekPrevState(RS_SRCBLEND), 0u);
    EXPECT_EQ(console.text,
              "RenderStateManager::PeekPrevState() - state stack is empty so nothing to read\n");
    RenderStateManager::SetRenderState(RS_SRCBLEND, 9);
    RenderStateManager::PushStates();
    RenderStateManager::SetRenderState(RS_SRCBLEND, 3);
    EXPECT_EQ(RenderStateManager::PeekPrevState(RS_SRCBLEND), 9u);
    EXPECT_EQ(RenderStateManager::PeekPrevState(38), 0u);
    RenderStateManager::PopStates(false);
}

TEST_F(RenderStates, DefaultsAreAllHandedOverAtTheNextFlush) {
    Init();
    RenderStateManager::SetRenderState(RS_FOGCOLOR, 0x123456);
    RenderStateManager::SetSamplerState(3, SS_ADDRESSU, 0);
    VertexBuilder_Flush();
    EXPECT_EQ(g_StateCache.values.fogColour, 0x123456u);
    EXPECT_EQ(g_StateCache.values.addressU[3], 0u);
    // Written behind the manager's back: only a full hand-over puts it right.
    GR_StateCache_SetRenderState(RS_ZFUNC, 7);
    // The manager never saw the 7, so comparing its own old and new values would leave the cache
    // wrong. SetDefaults must therefore mark settings dirty even when their value is unchanged.
    RenderStateManager::SetDefaults();
    EXPECT_NE(RenderStateManager::AnyDirty(), 0u);
    VertexBuilder_Flush();
    EXPECT_EQ(RenderStateManager::AnyDirty(), 0u);
    EXPECT_EQ(g_StateCache.values.fogColour, 0u);
    EXPECT_EQ(g_StateCache.values.addressU[3], 1u);
    EXPECT_EQ(g_StateCache.values.depthFunc, 4u);
    EXPECT_EQ(g_StateCache.values.fogEnd, 1.0f);
    EXPECT_EQ(g_StateCache.values.maxMip[7], 16.0f);
}

TEST_F(RenderStates, BlendModesSetColourAndAlphaFactors) {
    Init();
    struct Case {
        int32_t mode;
        uint32_t source, destination;
    };
    // Factors are in the numbering StateTranslate_ColourBlend takes: 1 is zero, 2 one, 4 inverse
    // source colour, 5 source alpha, 6 inverse source alpha. Mode 7 gives the same pair as mode 0.
    const Case cases[] = {{0, 5, 6}, {1, 5, 2}, {2, 5, 4}, {3, 1, 4}, {7, 5, 6}};
    for (const Case& c : cases) {
        RenderStateManager::SetBlendMode(c.mode);
        EXPECT_EQ(RenderStateManager::GetRenderState(RS_SRCBLEND), c.source) << c.mode;
        EXPECT_EQ(RenderStateManager::GetRenderState(RS_DESTBLEND), c.destination) << c.mode;
        EXPECT_EQ(RenderStateManager::GetRenderState(RS_SRCBLENDALPHA), c.source) << c.mode;
        EXPECT_EQ(RenderStateManager::GetRenderState(RS_DESTBLENDALPHA), c.destination) << c.mode;
    }
}

TEST_F(RenderStates, OutOfRangeIdsReadZeroAndAreIgnored) {
    Init();
    // Stage 8 is just past the last stage, 7. Both writes must be dropped without a dirty mark,
    // since a dirty state would break the batch.
    RenderStateManager::SetSamplerState(8, SS_MAGFILTER, 0);
    RenderStateManager::SetSamplerState(0, 10, 5);
    EXPECT_EQ(RenderStateManager::AnyDirty(), 0u);
    EXPECT_EQ(RenderStateManager::GetSamplerState(8, 0), 0u);
    EXPECT_EQ(RenderStateManager::GetSamplerState(0, 10), 0u);
    EXPECT_EQ(RenderStateManager::GetRenderState(38), 0u);
    // Stage 7 is read to show that the switch reaches the last stage; it can be read back without
    // a flush.
    GR_SetTextureInterpolation(false);
    EXPECT_FALSE(GR_GetTextureInterpolation());
    EXPECT_EQ(RenderStateManager::GetSamplerState(7, SS_MINFILTER), 0u);
    EXPECT_EQ(RenderStateManager::GetSamplerState(7, SS_MIPFILTER), 1u) << "mip filter untouched";
}

TEST_F(RenderStates, WriteStatesWritesRenderValuesOneToThirtySeven) {
    Init();
    RenderStateManager::SetRenderState(RS_ZTESTENABLE, 0x11223344);
    RenderStateManager::SetRenderState(RS_BLENDOPALPHA, 4);
    // The block needs 37 x 4 = 148 bytes, so the 16-byte buffer has to grow. Id n starts at byte
    // (n - 1) x 4, low byte first: id 2 at 4, id 37 at 144.
    IBuffer* buffer = Buffer_Get(Buffer_Create(16, BUFFER_GROW, 1));
    EXPECT_EQ(RenderStateManager::WriteStates(buffer), 37);
    ASSERT_EQ(buffer->usedSize, 148);
    const uint8_t* bytes = buffer->data;
    EXPECT_EQ(bytes[0], 0x44);
    EXPECT_EQ(bytes[3], 0x11);
    EXPECT_EQ(bytes[4], 3) << "fill mode, id 2";
    EXPECT_EQ(bytes[144], 4) << "alpha blend operation, id 37";
    Buffer_FreeAll();
}

} // namespace
