// The graphics built-in fixture.
#include "tests/gfx/gl_builtin_fixture.h"

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/system/code_link.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/draw/gpu/gpu_state_builtins.h"
#include "runner/draw/gpu/light_table.h"
#include "runner/draw/gpu/shader_table.h"
#include "runner/draw/sprites/sprite_cull.h"
#include "runner/draw/state/draw_depth.h"
#include "runner/draw/state/graphic_functions.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/shaders/shader_compile_error.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_buffer.h"
#include "runner/gfx/vertex/vertex_builtins.h"
#include "runner/gfx/vertex/vertex_format.h"
#include "runner/lib/system/init_functions.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "runner/run/window/error_display.h"
#include "tests/support/game_load.h"
#include "tests/support/script_error.h"

namespace {

// Carries the message of a script exception from Call, which catches it, to TakeError, which hands
// it out and clears it. It is at file scope because both methods are static. If two calls throw
// with no TakeError between them, only the later message is kept.
std::string g_thrownError;

} // namespace

void GlBuiltinTest::SetUp() {
    GlDeviceTest::SetUp();
    // Drops an error left over from before this test, so that the first TakeError of the test
    // reports only what the test itself caused.
    TakeError();
    // The function table is emptied before the built-ins are registered, so each test starts from
    // the same set.
    Function_FreeAll();
    InitMiscFunctions();
    Init3DFunctions();
    InitDSFunctions();
    InitBufferFunctions();
    InitShaderFunctions();
    InitGraphicFunctions();
}

// Undoes SetUp and whatever the test made. The runner's objects are freed while the device still
// exists, and the base fixture, which shuts the device down, goes last.
void GlBuiltinTest::TearDown() {
    GR_Surface_FreeAll();
    VertexFormat_AbandonBuilding();
    VertexBuffer_FreeAll();
    VertexFormat_FreeAll();
    Shader_FreeAll();
    Buffer_FreeAll();
    // Page textures may hold data inside the game image: they go before it.
    GR_Texture_FreeAll();
    TestGame_Unload();
    Function_FreeAll();
    RenderStateManager::SetDefaults();
    // The drawing state the built-ins changed, for the next test.
    Draw_SetDepth(0);
    g_SpriteCullingOff = 0;
    g_SurfaceDepthBuffers = true;
    g_ShaderLights = ShaderLights();
    for (LightEntry& light : g_Lights)
        light = LightEntry();
    TakeError();
    g_ShaderErrorName = "";
    g_ShaderErrorFragment = false;
    GlDeviceTest::TearDown();
}

std::unique_ptr<TV> GlBuiltinTest::Call(const char* name, std::initializer_list<RValue*> args) {
    int32_t index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    // An initializer list gives only constant access to its elements; the copy provides the
    // writable pointer array that is passed on.
    std::vector<RValue*> pointers(args);
    auto result = std::make_unique<TV>();
    try {
        Builtin_Call(nullptr, nullptr, &result->v, static_cast<int32_t>(pointers.size()), index,
                     pointers.data());
    } catch (VVLFCException& e) {
        // The exception ends here, so the caller still gets a result object and has to ask
        // TakeError whether the call went through.
        g_thrownError = ScriptError_Member(&e.value, "message");
    }
    return result;
}

double GlBuiltinTest::Number(const std::unique_ptr<TV>& result) {
    const RValue& v = result->v;
    switch (v.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return v.val;
    case VALUE_INT32:
    case VALUE_REF:
        return v.v32;
    case VALUE_INT64:
        return double(v.v64);
    default:
        // Fails the test but lets it run on with -999 as the value.
        ADD_FAILURE() << "not a number, kind " << v.Kind();
        return -999;
    }
}

// Reads each item's real field without looking at its kind, so the array must hold reals. A result
// of another kind fails the test and gives an empty vector.
std::vector<double> GlBuiltinTest::Reals(const std::unique_ptr<TV>& result) {
    std::vector<double> out;
    if (result->v.Kind() != VALUE_ARRAY) {
        ADD_FAILURE() << "not an array, kind " << result->v.Kind();
        return out;
    }
    RValueArray* array = result->v.pRefArray;
    for (int32_t i = 0; i < array->Length(); ++i)
        out.push_back(array->Item(i)->val);
    return out;
}

std::string GlBuiltinTest::TakeError() {
    // A caught exception takes precedence over the runner's own error record. The text is copied
    // before both are reset, so a second call straight after gives "".
    std::string text = !g_thrownError.empty() ? g_thrownError
                       : Error_GetOccurred()  ? ErrorText_Message(Error_GetLast())
                                              : "";
    g_thrownError.clear();
    Error_ResetState();
    g_ErrorSwallow = false;
    g_ErrorSeen = false;
    return text;
}

void GlBuiltinTest::Load(datafile::DataFileWriter& writer) {
    // A failed ASSERT leaves only this method. A caller with more steps after it must check
    // HasFatalFailure itself.
    ASSERT_TRUE(TestGame_Load(writer.Build(), TestGame_FillWithoutCode));
}

int32_t CountMismatches(const std::vector<Pixel>& screen, const Pixel& expected, int tolerance) {
    int32_t count = 0;
    for (const Pixel& p : screen)
        if (!Near(p, expected, tolerance)) ++count;
    return count;
}
