// Vertex formats and vertex buffers through their built-ins on real OpenGL: layouts checked
// against Python's struct, the builder's errors, drawing plain and frozen buffers, the batch
// limits, the updates from byte buffers and vertex buffers, and the release-mode variants.
#include "runner/core/objects/script_object.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/gfx/vertex/vertex_buffer.h"
#include "runner/gfx/vertex/vertex_format.h"
#include "tests/gfx/gl_builtin_fixture.h"
#include "tests/support/python_run.h"

#include <cstdio>

namespace {

// Runs the vertex built-ins by name through Call and checks what reaches the error text, the
// buffer's bytes, the batch or the screen. A format is opened, given its elements and closed,
// which yields its id. A buffer is then begun with that id, written element by element, ended and
// submitted. Submitting can leave vertices waiting in the global batch, so tests that read pixels
// or count the batch flush at set points. Frozen buffers take the same submit call but can no
// longer be written.
class VertexBufferTest : public GlBuiltinTest {
  protected:
    // A finished format of position (2D), colour and texture coordinates.
    std::unique_ptr<TV> PositionColourTexcoord() {
        // Only one format can be open at a time, so every begin here is closed by its end. The
        // order of the add calls sets the offsets: position at 0 (8 bytes), colour at 8 (4 bytes),
        // texture coordinates at 12 (8 bytes), a stride of 20.
        Call("vertex_format_begin");
        Call("vertex_format_add_position");
        Call("vertex_format_add_colour");
        Call("vertex_format_add_texcoord");
        return Call("vertex_format_end");
    }

    // A 12-byte vertex: two floats, then a four-byte colour. Vertex() writes just these two
    // elements, so buffers filled through it or Rectangle() must be begun with this format.
    std::unique_ptr<TV> PositionColour() {
        Call("vertex_format_begin");
        Call("vertex_format_add_position");
        Call("vertex_format_add_colour");
        return Call("vertex_format_end");
    }

    // A finished format of one element of the type and usage.
    std::unique_ptr<TV> OneElement(double type, double usage) {
        // The numbers are the built-ins' own codes: type 2 makes a float2 of 8 bytes, type 3 a
        // float3 of 12. The values need names because Call takes its arguments by address.
        Call("vertex_format_begin");
        TV t = Real(type), u = Real(usage);
        Call("vertex_format_add_custom", {&t, &u});
        return Call("vertex_format_end");
    }

    // A growing byte buffer of that many bytes.
    std::unique_ptr<TV> ByteBuffer(double bytes) {
        // An alignment of 1 puts no padding between writes, so a hundred one-byte writes give a
        // hundred consecutive bytes.
        TV size = Real(bytes), grow = Real(1), align = Real(1);
        return Call("buffer_create", {&size, &grow, &align});
    }

    // Writes one complete vertex. The buffer must lie between vertex_begin and vertex_end, or the
    // checks refuse the first element.
    void Vertex(RValue* buffer, float x, float y, uint32_t colour) {
        TV vx = Real(x), vy = Real(y), c = Real(colour), a = Real(1);
        Call("vertex_position", {buffer, &vx, &vy});
        Call("vertex_colour", {buffer, &c, &a});
    }

    // Two triangles over (left, top)-(right, bottom).
    void Rectangle(RValue* buffer, float l, float t, float r, float b, uint32_t colour) {
        // Six separate vertices for a triangle list: (l,t) (r,t) (l,b), then (r,t) (r,b) (l,b).
        // Both triangles share the diagonal from right top to left bottom, so they cover the
        // rectangle without a gap.
        const float corners[6][2] = {{l, t}, {r, t}, {l, b}, {r, t}, {r, b}, {l, b}};
        for (const auto& c : corners)
            Vertex(buffer, c[0], c[1], colour);
    }

    // Clears to opaque black first, so a pixel no triangle touches reads as {0, 0, 0, 255}. The
    // flush must come before the read: a plain buffer's vertices may still sit in the batch after
    // vertex_submit. Texture -1 draws with the vertex colours alone.
    std::vector<Pixel> DrawAndRead(RValue* buffer) {
        GR_D3D_BeginFrame();
        GR_D3D_Clear(0xFF000000, 1.0f, 0, 7);
        TV list = Real(PRIMITIVE_TRIANGLELIST), texture = Real(-1);
        Call("vertex_submit", {buffer, &list, &texture});
        VertexBuilder_Flush();
        return ReadScreen();
    }
};

TEST_F(VertexBufferTest, FormatsDescribeTheirElementsAndGetNewIds) {
    auto first = PositionColourTexcoord();
    auto second = PositionColourTexcoord();
    // The mask keeps the top byte, which has to be 1 in a format id. Building the same layout
    // again still takes the next id; equal formats are not merged.
    EXPECT_EQ(uint32_t(first->v.v32) & 0xFF000000u, 0x1000000u);
    EXPECT_EQ(second->v.v32, first->v.v32 + 1);
    auto info = Call("vertex_format_get_info", {first.get()->operator&()});
    RValue stride{}, count{}, elements{};
    JS_GetProperty(info->v.pObj, &stride, "stride");
    JS_GetProperty(info->v.pObj, &count, "num_elements");
    JS_GetProperty(info->v.pObj, &elements, "elements");
    EXPECT_EQ(stride.val, 20);
    EXPECT_EQ(count.val, 3);
    ASSERT_EQ(elements.Kind(), VALUE_ARRAY);
    // Each row is usage, type, size, offset. An offset is the sum of the sizes before it: 0, then
    // 0 + 8 = 8, then 8 + 4 = 12, and 12 + 8 gives the stride of 20.
    const double expected[3][4] = {{1, 2, 8, 0}, {2, 5, 4, 8}, {4, 2, 8, 12}};
    const char* keys[4] = {"usage", "type", "size", "offset"};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) {
            RValue v{};
            JS_GetProperty(elements.pRefArray->Item(i)->pObj, &v, keys[k]);
            EXPECT_EQ(v.val, expected[i][k]) << i << " " << keys[k];
        }
    // The array read from the info struct has to be released here; the plain numbers read beside
    // it hold nothing to free.
    RValue_Free(&elements);

    // A format without elements is allowed, but its "elements" property is the number 0 and not an
    // empty array. Code that reads it must look at the kind before indexing.
    Call("vertex_format_begin");
    auto empty = Call("vertex_format_end");
    auto emptyInfo = Call("vertex_format_get_info", {&empty->v});
    RValue none{};
    JS_GetProperty(emptyInfo->v.pObj, &none, "elements");
    EXPECT_EQ(none.Kind(), VALUE_REAL);
    EXPECT_EQ(none.val, 0);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(VertexBufferTest, TheBuilderRefusesWhatTheFormatCannotTake) {
    Call("vertex_format_begin");
    // 32 elements fit and the 33rd is refused. The refusal leaves the format open, which is why
    // the next vertex_format_begin fails too, until vertex_format_end closes it.
    for (int i = 0; i < 32; ++i)
        Call("vertex_format_add_position");
    EXPECT_EQ(TakeError(), "");
    Call("vertex_format_add_position");
    EXPECT_EQ(TakeError(), "vertex_format_add_position(): Too many elements");
    Call("vertex_format_begin");
    EXPECT_EQ(TakeError(),
              "vertex_format_begin(): Can't start a new format, still creating another one.");
    Call("vertex_format_end");
    TV type = Real(2), usage = Real(1);
    Call("vertex_format_add_custom", {&type, &usage});
    EXPECT_EQ(TakeError(), "vertex_format_add_custom(): haven't started a new format.");

    auto format = PositionColour();
    // A request for 10 bytes yields a buffer of 256: small sizes are raised, not taken as given.
    TV size = Real(10);
    auto buffer = Call("vertex_create_buffer_ext", {&size});
    EXPECT_EQ(Number(Call("vertex_get_buffer_size", {&buffer->v})), 256);
    TV x = Real(1), y = Real(2);
    Call("vertex_position", {&buffer->v, &x, &y});
    EXPECT_EQ(TakeError(), "VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
    Call("vertex_begin", {&buffer->v, &format->v});
    Call("vertex_position", {&buffer->v, &x, &y});
    // The colour is still due in this vertex, so a second position cannot start the next one. Each
    // element of the format has to be written once before any repeats.
    Call("vertex_position", {&buffer->v, &x, &y});
    EXPECT_EQ(TakeError(),
              "VERTEX BUILDER: element already written, must write the whole vertex first\n\n");
    Call("vertex_end", {&buffer->v});
    EXPECT_EQ(TakeError(), "Must finish writing vertex before end.");
    TV c = Real(0xFF), a = Real(1);
    // The refused vertex_end left the half-written vertex in place. Writing its colour completes
    // it, and the buffer can then be ended.
    Call("vertex_colour", {&buffer->v, &c, &a});
    Call("vertex_end", {&buffer->v});
    // Ending twice in a row brings the buffer back to a state in which submitting is refused, as
    // if it were still being written.
    Call("vertex_end", {&buffer->v});
    TV list = Real(4), texture = Real(-1);
    Call("vertex_submit", {&buffer->v, &list, &texture});
    EXPECT_EQ(TakeError(), "vertex_submit: Must finish with vertex_end() before submitting.");
}

TEST_F(VertexBufferTest, WrittenBytesMatchPythonStructAndGrowAsSpecified) {
    auto format = PositionColourTexcoord();
    auto buffer = Call("vertex_create_buffer");
    Call("vertex_begin", {&buffer->v, &format->v});
    // The second vertex has an alpha of 1.5, outside 0 to 1, so the reference also settles how
    // such values are stored.
    const struct {
        float x, y;
        uint32_t colour;
        double alpha;
        float u, v;
    } vertices[] = {{1.5f, -2, 0x336699, 0.5, 0.25f, 1}, {100, 200, 0xFFFFFF, 1.5, 0, 0.75f}};
    std::vector<std::string> args;
    for (const auto& v : vertices) {
        TV x = Real(v.x), y = Real(v.y), c = Real(v.colour), a = Real(v.alpha), u = Real(v.u),
           t = Real(v.v);
        // Colour first: out of order, still placed at its offset.
        Call("vertex_colour", {&buffer->v, &c, &a});
        Call("vertex_position", {&buffer->v, &x, &y});
        Call("vertex_texcoord", {&buffer->v, &u, &t});
        char text[128];
        // %g prints six significant digits. Each number in the table is exact within that, so
        // Python packs the same values as the built-ins.
        std::snprintf(text, sizeof text, "%g,%g,%u,%g,%g,%g", v.x, v.y, v.colour, v.alpha, v.u,
                      v.v);
        args.emplace_back(text);
    }
    Call("vertex_end", {&buffer->v});
    EXPECT_EQ(TakeError(), "");
    std::string expected, error;
    ASSERT_TRUE(Python_Run(TEST_SOURCE_DIR "/vertex_reference.py", args, &expected, &error))
        << error;
    const VertexBuffer* vb = VertexBuffer_Get(buffer->v.v32);
    std::string written;
    // Compares the bytes in use, not the whole capacity: two vertices of 20 bytes make 40 bytes,
    // or 80 hex digits. The newline added below matches the one that ends the script's output.
    for (uint32_t i = 0; i < vb->used; ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", vb->data[i]);
        written += hex;
    }
    EXPECT_EQ(written + "\n", expected);
    EXPECT_EQ(Number(Call("vertex_get_number", {&buffer->v})), 2);

    // 32768 bytes of 20-byte vertices: the vertex at byte 32760 grows the buffer.
    auto big = Call("vertex_create_buffer");
    Call("vertex_begin", {&big->v, &format->v});
    TV x = Real(0), c = Real(0), a = Real(1);
    // 1638 x 20 = 32760 bytes, which leaves 8 free.
    for (int i = 0; i < 1638; ++i) {
        Call("vertex_position", {&big->v, &x, &x});
        Call("vertex_colour", {&big->v, &c, &a});
        Call("vertex_texcoord", {&big->v, &x, &x});
    }
    EXPECT_EQ(Number(Call("vertex_get_buffer_size", {&big->v})), 32768);
    // This position's 8 bytes would just fit, yet the buffer grows, since room is needed for the
    // whole 20-byte vertex. The new size is the old one plus one stride plus 16384, or 49172.
    Call("vertex_position", {&big->v, &x, &x});
    EXPECT_EQ(Number(Call("vertex_get_buffer_size", {&big->v})), 32768 + 20 + 16384);
}

TEST_F(VertexBufferTest, PlainAndFrozenBuffersDrawTheirTriangles) {
    auto format = PositionColour();
    auto buffer = Call("vertex_create_buffer");
    Call("vertex_begin", {&buffer->v, &format->v});
    // The low byte of a colour is red, so 0x0000FF shows as {255, 0, 0}. The rectangle fills the
    // left half: column 3 is inside it, column 40 outside.
    Rectangle(&buffer->v, 0, 0, kWidth / 2.0f, kHeight, 0x0000FF);
    Call("vertex_end", {&buffer->v});
    std::vector<Pixel> screen = DrawAndRead(&buffer->v);
    EXPECT_EQ(screen[size_t(5 * kWidth + 3)], (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(screen[size_t(5 * kWidth + 40)], (Pixel{0, 0, 0, 255}));

    // Freezing returns 0 on success. The picture has to stay the same afterwards, although the
    // vertices now come from a device buffer.
    EXPECT_EQ(Number(Call("vertex_freeze", {&buffer->v})), 0);
    screen = DrawAndRead(&buffer->v);
    EXPECT_EQ(screen[size_t(5 * kWidth + 3)], (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(screen[size_t(40 * kWidth + 40)], (Pixel{0, 0, 0, 255}));
    // A frozen buffer refuses triangle fans with an error.
    TV fan = Real(PRIMITIVE_TRIANGLEFAN), texture = Real(-1);
    Call("vertex_submit", {&buffer->v, &fan, &texture});
    EXPECT_EQ(TakeError(), "vertex_submit: Primitive type error.");
    TV x = Real(0);
    Call("vertex_position", {&buffer->v, &x, &x});
    EXPECT_EQ(TakeError(), "VERTEX BUILDER: Illegal vertex buffer specified.");

    // A buffer ended without a vertex can still be frozen, and drawing it changes no pixel and
    // raises no error.
    auto empty = Call("vertex_create_buffer");
    Call("vertex_begin", {&empty->v, &format->v});
    Call("vertex_end", {&empty->v});
    EXPECT_EQ(Number(Call("vertex_freeze", {&empty->v})), 0);
    screen = DrawAndRead(&empty->v);
    EXPECT_EQ(CountMismatches(screen, Pixel{0, 0, 0, 255}, 0), 0);
    EXPECT_EQ(TakeError(), "");
}

// Shutting the graphics down releases the formats and the buffers, the frozen ones' device
// buffers included, before the device goes.
TEST_F(VertexBufferTest, ShutDownReleasesFormatsAndFrozenBuffers) {
    auto format = PositionColour();
    auto buffer = Call("vertex_create_buffer");
    Call("vertex_begin", {&buffer->v, &format->v});
    Rectangle(&buffer->v, 0, 0, 8, 8, 0x0000FF);
    Call("vertex_end", {&buffer->v});
    ASSERT_EQ(Number(Call("vertex_freeze", {&buffer->v})), 0);
    // Without a device buffer at this point, the shutdown would have none to release and the
    // checks after it would prove nothing about frozen buffers.
    ASSERT_NE(VertexBuffer_Get(buffer->v.v32)->gpu, nullptr);
    GR_Shutdown();
    // The script values still hold their old ids after the shutdown. A lookup by such an id must
    // give null, not a pointer to released memory.
    EXPECT_EQ(VertexBuffer_Get(buffer->v.v32), nullptr);
    EXPECT_EQ(g_VertexBufferCount, 0);
    EXPECT_EQ(VertexFormat_Find(uint32_t(format->v.v32)), nullptr);
}

TEST_F(VertexBufferTest, LargeRangesGoInChunksOfWholePrimitives) {
    Call("vertex_format_begin");
    for (int i = 0; i < 2; ++i)
        Call("vertex_format_add_position_3d");
    Call("vertex_format_add_position");
    Call("vertex_format_add_colour");
    Call("vertex_format_add_colour");
    auto format = Call("vertex_format_end"); // 12 + 12 + 8 + 4 = 36 bytes
    auto buffer = Call("vertex_create_buffer");
    Call("vertex_begin", {&buffer->v, &format->v});
    TV z = Real(0), c = Real(0), a = Real(1);
    // 20000 vertices of 36 bytes are 720000 bytes, too many for one reserve.
    for (int i = 0; i < 20000; ++i) {
        Call("vertex_position_3d", {&buffer->v, &z, &z, &z});
        Call("vertex_position_3d", {&buffer->v, &z, &z, &z});
        Call("vertex_position", {&buffer->v, &z, &z});
        Call("vertex_colour", {&buffer->v, &c, &a});
        Call("vertex_colour", {&buffer->v, &c, &a});
    }
    Call("vertex_end", {&buffer->v});
    GR_D3D_BeginFrame();
    // Both counters are read as differences, because the batch is global and may already have been
    // used.
    const int32_t before = g_VertexBatch.reserveCalls;
    const uint32_t held = g_VertexBatch.count;
    TV list = Real(PRIMITIVE_TRIANGLELIST), strip = Real(PRIMITIVE_TRIANGLESTRIP),
       texture = Real(-1);
    Call("vertex_submit", {&buffer->v, &list, &texture});
    // 16383 is 3 x 5461, so the cut between the two chunks falls between triangles and splits
    // none.
    EXPECT_EQ(g_VertexBatch.reserveCalls - before, 2); // 16383 and 3617
    EXPECT_EQ(g_VertexBatch.count - held, 20000u);
    console.clear();
    // Neighbouring triangles of a strip share vertices, so it cannot be cut like a list. It is
    // refused whole, with a console line and not a script error.
    Call("vertex_submit", {&buffer->v, &strip, &texture});
    EXPECT_EQ(console, "vertex_submit()::size exceeds maximum allowable size\n");
    // Starting at 19990, only 10 of the 100 vertices asked for exist, and the count is cut to
    // those. The flush empties the batch first, so its count can be compared directly. A negative
    // start is an error instead.
    TV first = Real(19990), count = Real(100);
    VertexBuilder_Flush();
    Call("vertex_submit_ext", {&buffer->v, &list, &texture, &first, &count});
    EXPECT_EQ(g_VertexBatch.count, 10u);
    TV negative = Real(-1);
    Call("vertex_submit_ext", {&buffer->v, &list, &texture, &negative, &count});
    EXPECT_EQ(TakeError(), "vertex_submit_ext: offset cannot be a negative number!");
    VertexBuilder_Flush();
}

TEST_F(VertexBufferTest, UpdatesCopyAlignedBytesAndGiveTheFormat) {
    auto format = OneElement(3, 1); // one float3: 12 bytes
    auto bytes = ByteBuffer(100);
    TV u8 = Real(1), value = Real(7);
    for (int i = 0; i < 100; ++i)
        Call("buffer_write", {&bytes->v, &u8, &value});
    // 100 bytes hold 8 whole vertices of 12 bytes. The 4 left over stay in the buffer's size but
    // count for no vertex.
    auto made = Call("vertex_create_buffer_from_buffer", {&bytes->v, &format->v});
    EXPECT_EQ(Number(Call("vertex_get_number", {&made->v})), 8);
    EXPECT_EQ(Number(Call("vertex_get_buffer_size", {&made->v})), 100);

    auto target = Call("vertex_create_buffer");
    // Beginning and ending without a vertex gives the target its format and leaves it empty.
    Call("vertex_begin", {&target->v, &format->v});
    Call("vertex_end", {&target->v});
    TV six = Real(6), eight = Real(8), zero = Real(0), ten = Real(10);
    // Offsets and sizes go by 4-byte steps, not by whole vertices: 6 is refused, while 8 passes
    // and the next call fails only on its size of 10.
    Call("vertex_update_buffer_from_buffer", {&target->v, &six, &bytes->v});
    EXPECT_EQ(TakeError(), "vertex_update_buffer_from_buffer: destination offset must be aligned "
                           "to a vertex element");
    Call("vertex_update_buffer_from_buffer", {&target->v, &eight, &bytes->v, &zero, &ten});
    EXPECT_EQ(TakeError(), "vertex_update_buffer_from_buffer: destination size must be aligned "
                           "to a vertex element");
    TV twelve = Real(12), twentyFour = Real(24);
    // 24 bytes placed at offset 12 end at byte 36, which makes 3 vertices. The first of them was
    // never written, yet it counts.
    Call("vertex_update_buffer_from_buffer", {&target->v, &twelve, &bytes->v, &zero, &twentyFour});
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Number(Call("vertex_get_number", {&target->v})), 3);

    // This buffer was never begun, so it has no format of its own and takes the source's along
    // with the bytes.
    auto fresh = Call("vertex_create_buffer");
    Call("vertex_update_buffer_from_vertex", {&fresh->v, &zero, &made->v});
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(VertexBuffer_Get(fresh->v.v32)->contentsFormat, format->v.v32);
    EXPECT_EQ(Number(Call("vertex_get_number", {&fresh->v})), 8);
    Call("vertex_update_buffer_from_vertex", {&fresh->v, &zero, &fresh->v});
    EXPECT_EQ(TakeError(), "vertex_update_buffer_from_vertex: source and destination cannot be "
                           "the same vertex buffer");
}

// stride × count is worked out in 64 bits: a request past 32 bits is refused, never wrapped
// round to a small buffer that claims millions of vertices.
TEST_F(VertexBufferTest, BuffersFromByteBuffersRefuseSizesPast32Bits) {
    auto format = OneElement(2, 4); // one float2: 8 bytes
    auto bytes = ByteBuffer(64);
    struct Case {
        double count;
        double vertices; // -1: refused
    } cases[] = {
        {3, 3},          // 24 bytes
        {0, 0},          // an empty buffer
        {536870912, -1}, // 2^32 bytes would wrap to 0
        {536870913, -1}, // would wrap to 8
        {2147483647, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        TV offset = Real(0), count = Real(c.count);
        auto made =
            Call("vertex_create_buffer_from_buffer_ext", {&bytes->v, &format->v, &offset, &count});
        if (c.vertices < 0) {
            EXPECT_EQ(TakeError(),
                      "vertex_create_buffer_from_buffer_ext: could not create vertex buffer");
            EXPECT_EQ(Number(made), -1);
            continue;
        }
        EXPECT_EQ(TakeError(), "");
        EXPECT_EQ(Number(Call("vertex_get_number", {&made->v})), c.vertices);
        // The size is exactly what the vertices need, 24 bytes for 3 and 0 for none, without the
        // minimum that vertex_create_buffer_ext applies.
        EXPECT_EQ(Number(Call("vertex_get_buffer_size", {&made->v})), 8 * c.vertices);
    }
}

TEST_F(VertexBufferTest, ReleaseModeSkipsChecksButNeverLeavesTheBuffer) {
    auto format = PositionColour();
    auto buffer = Call("vertex_create_buffer");
    TV on = Real(1), off = Real(0);
    Call("lfc_release_mode", {&on});
    TV x = Real(3), y = Real(4);
    // No vertex_begin came before, yet release mode takes the write and the buffer advances by the
    // two floats, 8 bytes.
    Call("vertex_position", {&buffer->v, &x, &y});
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(VertexBuffer_Get(buffer->v.v32)->used, 8u);
    // Neither number is a buffer. Writing and freezing ignore them silently in release mode, while
    // submitting still reports an error.
    TV badSlot = Real(9999), negative = Real(-5);
    Call("vertex_position", {&badSlot, &x, &y});
    Call("vertex_position", {&negative, &x, &y});
    EXPECT_EQ(TakeError(), "");
    TV list = Real(4), texture = Real(-1);
    Call("vertex_submit", {&badSlot, &list, &texture});
    EXPECT_EQ(TakeError(), "Vertex Submit being passed an invalid buffer index");
    Call("vertex_freeze", {&badSlot});
    EXPECT_EQ(TakeError(), "");

    // A vertex count beyond the written bytes draws only what the buffer holds.
    Call("vertex_begin", {&buffer->v, &format->v});
    // Each pass fills the format's two elements with single floats, 8 bytes where a vertex should
    // take 12. The buffer therefore counts 2000 vertices, or 24000 bytes by its stride, with only
    // 16000 written.
    for (int i = 0; i < 2000; ++i) {
        TV f = Real(0);
        Call("vertex_float1", {&buffer->v, &f});
        Call("vertex_float1", {&buffer->v, &f});
    }
    Call("vertex_end", {&buffer->v});
    EXPECT_EQ(VertexBuffer_Get(buffer->v.v32)->vertexCount, 2000);
    GR_D3D_BeginFrame();
    Call("vertex_submit", {&buffer->v, &list, &texture});
    // The product is taken in 64 bits so that it cannot wrap and pass by accident.
    EXPECT_LE(uint64_t(g_VertexBatch.count) * 12, VertexBuffer_Get(buffer->v.v32)->capacity);
    VertexBuilder_Flush();

    // Release mode is global and would carry over into later tests. The same write that was taken
    // above is refused again once it is off.
    Call("lfc_release_mode", {&off});
    Call("vertex_position", {&buffer->v, &x, &y});
    EXPECT_EQ(TakeError(), "VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
}

} // namespace
