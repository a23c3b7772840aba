// The vertex batch: which reserves join, fans drawn as lists, quads drawn as triangles, the
// ring of dynamic buffers and its sizes, and the vertex buffer draw's topology.
#include "runner/gfx/device/device_textures.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/vertex/gpu_vertex_buffer.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "tests/gfx/gfx_fixture.h"

#include <cstring>

namespace {

using VertexBatchTest = GfxTest;

struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};

// Reserves n colour vertices numbered from first (x holds the number).
void Reserve(int32_t type, uint32_t n, float first = 0) {
    auto* v =
        static_cast<ColourVertex*>(VertexBuilder_Reserve(type, nullptr, VERTEX_FORMAT_COLOUR, n));
    for (uint32_t i = 0; i < n; ++i)
        v[i] = {first + float(i), 0, 0, 0xFF000000};
}

// Reserves n quads of colour vertices numbered from first.
void ReserveQuads(uint32_t n, float first) {
    auto* v =
        static_cast<ColourVertex*>(VertexBuilder_ReserveQuads(nullptr, VERTEX_FORMAT_COLOUR, n));
    for (uint32_t i = 0; i < 4 * n; ++i)
        v[i] = {first + float(i), 0, 0, 0xFF000000};
}

std::vector<float> Numbers(const RecDraw& draw) {
    std::vector<float> out;
    for (size_t at = 0; at + 16 <= draw.vertices.size(); at += 16) {
        float x;
        std::memcpy(&x, draw.vertices.data() + at, 4);
        out.push_back(x);
    }
    return out;
}

TEST_F(VertexBatchTest, ListsJoinAndStripsNever) {
    Init();
    Reserve(PRIMITIVE_TRIANGLELIST, 3, 0);
    Reserve(PRIMITIVE_TRIANGLELIST, 3, 3);
    Reserve(PRIMITIVE_TRIANGLESTRIP, 4, 10);
    Reserve(PRIMITIVE_TRIANGLESTRIP, 4, 20);
    Reserve(PRIMITIVE_LINELIST, 2, 30);
    VertexBuilder_Flush();
    const auto draws = TakeDraws();
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(Numbers(draws[0]), (std::vector<float>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(draws[0].topology, GPU_TOPOLOGY_TRIANGLELIST);
    EXPECT_EQ(draws[1].count, 4u);
    EXPECT_EQ(draws[1].topology, GPU_TOPOLOGY_TRIANGLESTRIP);
    EXPECT_EQ(Numbers(draws[2]), (std::vector<float>{20, 21, 22, 23}));
    EXPECT_EQ(draws[3].topology, GPU_TOPOLOGY_LINELIST);
    EXPECT_EQ(draws[0].stride, 16u);
    EXPECT_EQ(draws[0].layout->elements.size(), 2u);

    // A texture or format change also starts a new batch.
    Reserve(PRIMITIVE_TRIANGLELIST, 3);
    std::memset(VertexBuilder_Reserve(PRIMITIVE_TRIANGLELIST, g_DefaultStageTexture,
                                      VERTEX_FORMAT_TEXTURED, 3),
                0, 72);
    VertexBuilder_Flush();
    const auto more = TakeDraws();
    ASSERT_EQ(more.size(), 2u);
    EXPECT_EQ(more[1].stride, 24u);
    EXPECT_EQ(more[1].layout->elements.size(), 3u);
    EXPECT_NE(more[1].texture0, nullptr);
    EXPECT_EQ(g_VertexBatch.batchesDrawn, 6);
}

TEST_F(VertexBatchTest, AFanIsDrawnAsAList) {
    Init();
    Reserve(PRIMITIVE_TRIANGLEFAN, 5);
    VertexBuilder_Flush();
    Reserve(PRIMITIVE_TRIANGLEFAN, 2); // no triangle: dropped
    VertexBuilder_Flush();
    const auto draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].topology, GPU_TOPOLOGY_TRIANGLELIST);
    EXPECT_EQ(Numbers(draws[0]), (std::vector<float>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
}

// Two quads, a list between them and a later quad, which lies further into the ring buffer:
// every quad reaches the device as its triangles 0 1 2 and 2 3 0, indexed or written out.
void ExpectQuadTriangles(std::vector<RecDraw> draws, bool indexed) {
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(Numbers(draws[0]), (std::vector<float>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    EXPECT_EQ(Numbers(draws[1]), (std::vector<float>{10, 11, 12}));
    EXPECT_EQ(Numbers(draws[2]), (std::vector<float>{20, 21, 22, 22, 23, 20}));
    for (const RecDraw* draw : {&draws[0], &draws[2]}) {
        EXPECT_EQ(draw->topology, GPU_TOPOLOGY_TRIANGLELIST);
        EXPECT_EQ(draw->indexed, indexed);
    }
}

void DrawQuadsAndAList() {
    ReserveQuads(1, 0);
    ReserveQuads(1, 4);
    Reserve(PRIMITIVE_TRIANGLELIST, 3, 10);
    ReserveQuads(1, 20);
    VertexBuilder_Flush();
}

TEST_F(VertexBatchTest, QuadsAreDrawnThroughOneIndexBuffer) {
    Init();
    DrawQuadsAndAList();
    ExpectQuadTriangles(TakeDraws(), true);
    // The index buffer is made once, not per frame.
    const size_t made = Context().Calls("DrawIndexed").size();
    VertexBuilder_EndFrame();
    const int32_t buffers = gpu.device->buffersMade;
    DrawQuadsAndAList();
    ExpectQuadTriangles(TakeDraws(), true);
    EXPECT_EQ(gpu.device->buffersMade, buffers);
    EXPECT_EQ(Context().Calls("DrawIndexed").size(), 2 * made);
}

TEST_F(VertexBatchTest, QuadsAreWrittenAsListsWhenTheDeviceMakesNoIndexBuffer) {
    Init();
    gpu.FailNext("CreateBuffer", GPU_E_OUTOFMEMORY);
    DrawQuadsAndAList();
    ExpectQuadTriangles(TakeDraws(), false);
}

TEST_F(VertexBatchTest, APendingStateChangeStartsANewBatch) {
    Init();
    Reserve(PRIMITIVE_TRIANGLELIST, 3);
    RenderStateManager::SetRenderState(RS_BLENDENABLE, 0);
    Reserve(PRIMITIVE_TRIANGLELIST, 3);
    VertexBuilder_Flush();
    const auto draws = TakeDraws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_TRUE(draws[0].blend.renderTarget[0].blendEnable) << "drawn with the old state";
    EXPECT_FALSE(draws[1].blend.renderTarget[0].blendEnable);
}

TEST_F(VertexBatchTest, RingBuffersAreSizedForTheirBatch) {
    Init();
    // Exactly 0x90000 bytes fits a new buffer of the minimum size.
    const uint32_t minimumVerts = VERTEX_BATCH_MAX_BYTES / 16;
    Reserve(PRIMITIVE_POINTLIST, minimumVerts);
    VertexBuilder_Flush();
    ASSERT_EQ(g_VertexBatch.ringCount, 1);
    EXPECT_EQ(g_VertexBatch.ringHead->capacity, VERTEX_BATCH_MAX_BYTES);
    EXPECT_EQ(gpu.context->maps.back(), GPU_MAP_WRITE_DISCARD);
    // A larger batch in the same frame gets a buffer of exactly its own size.
    Reserve(PRIMITIVE_POINTLIST, minimumVerts + 1000);
    VertexBuilder_Flush();
    ASSERT_EQ(g_VertexBatch.ringCount, 2);
    EXPECT_EQ(g_VertexBatch.ringCurrent->capacity, (minimumVerts + 1000) * 16);
    const auto draws = TakeDraws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1].count, minimumVerts + 1000);

    // A later frame writes the buffer it ended on again from its start, discarding it, so a
    // frame like the last makes the same uploads.
    VertexBuilder_EndFrame();
    GPUVertexBuffer* last = g_VertexBatch.ringCurrent;
    Reserve(PRIMITIVE_POINTLIST, 100);
    VertexBuilder_Flush();
    EXPECT_EQ(g_VertexBatch.ringCount, 2);
    EXPECT_EQ(g_VertexBatch.ringCurrent, last);
    EXPECT_EQ(gpu.context->maps.back(), GPU_MAP_WRITE_DISCARD);
    Reserve(PRIMITIVE_POINTLIST, 100);
    VertexBuilder_Flush();
    EXPECT_EQ(gpu.context->maps.back(), GPU_MAP_WRITE_NO_OVERWRITE) << "appended in the frame";
    EXPECT_EQ(last->writeOffset, 3200u);
    // When it is full, the ring goes on to the first buffer large enough that this frame has
    // not used, discarding it.
    Reserve(PRIMITIVE_POINTLIST, minimumVerts);
    VertexBuilder_Flush();
    Reserve(PRIMITIVE_POINTLIST, 1000);
    VertexBuilder_Flush();
    EXPECT_EQ(g_VertexBatch.ringCount, 2);
    EXPECT_EQ(g_VertexBatch.ringCurrent, g_VertexBatch.ringHead) << "the ring wrapped";
    EXPECT_EQ(gpu.context->maps.back(), GPU_MAP_WRITE_DISCARD);
}

TEST_F(VertexBatchTest, TheWriteOffsetMovesToTheNextMultipleOfTheStride) {
    Init();
    Reserve(PRIMITIVE_TRIANGLELIST, 3); // 48 bytes
    VertexBuilder_Flush();
    const uint32_t first = g_VertexBatch.ringCurrent->writeOffset - 48;
    std::memset(VertexBuilder_Reserve(PRIMITIVE_TRIANGLELIST, nullptr, VERTEX_FORMAT_NORMAL, 3), 0,
                108);
    VertexBuilder_Flush();
    const uint32_t aligned = (first + 48 + 35) / 36 * 36;
    EXPECT_NE(aligned, first + 48);
    EXPECT_EQ(Context().Calls("IASetVertexBuffers").back(),
              "IASetVertexBuffers 36 " + std::to_string(aligned));
    EXPECT_EQ(g_VertexBatch.ringCount, 1);
}

TEST_F(VertexBatchTest, StagingGrowsToWhatTheJoinedBatchNeeded) {
    Init();
    Reserve(PRIMITIVE_TRIANGLELIST, 3);
    VertexBuilder_Flush();
    const uint32_t capacity = g_VertexBatch.capacity;
    Reserve(PRIMITIVE_TRIANGLELIST, capacity);
    Reserve(PRIMITIVE_TRIANGLELIST, 30); // would overflow: flushed, room for both next time
    EXPECT_GE(g_VertexBatch.stagingSize, (capacity + 30) * 16);
    EXPECT_EQ(g_VertexBatch.count, 30u);
    VertexBuilder_Unreserve(10);
    VertexBuilder_Flush();
    const auto draws = TakeDraws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[2].count, 20u);
}

TEST_F(VertexBatchTest, ABufferDrawOfAFanDrawsPoints) {
    Init();
    GPUVertexBuffer buffer;
    ASSERT_TRUE(buffer.Create(VERTEX_FORMAT_COLOUR, 4, 0));
    EXPECT_EQ(buffer.capacity, 64u);
    VertexBuffer_SubmitGPU(PRIMITIVE_TRIANGLEFAN, 4, 0, VERTEX_FORMAT_COLOUR, nullptr, &buffer);
    VertexBuffer_SubmitGPU(PRIMITIVE_TRIANGLESTRIP, 4, 0, VERTEX_FORMAT_COLOUR, nullptr, &buffer);
    const auto draws = TakeDraws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].topology, GPU_TOPOLOGY_POINTLIST);
    EXPECT_EQ(draws[1].topology, GPU_TOPOLOGY_TRIANGLESTRIP);
    EXPECT_FALSE(VertexBuilder_CanDrawFromGPU(PRIMITIVE_TRIANGLEFAN));
}

TEST_F(VertexBatchTest, AnUnknownCustomFormatIsReported) {
    Init();
    EXPECT_EQ(VertexFormat_Stride(VERTEX_FORMAT_CUSTOM_BIT | 3), 1u);
    EXPECT_EQ(console.text, "Invalid vertex format: 0x1000003\n");
}

} // namespace
