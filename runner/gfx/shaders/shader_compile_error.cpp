// Shader compile errors: the record the error display reads, then the runtime error.
#include "runner/gfx/shaders/shader_compile_error.h"

#include "runner/core/errors/error.h"
#include "runner/run/events/current_event.h"

const char* g_ShaderErrorName = "";
bool g_ShaderErrorFragment = false;

void Shader_ReportCompileError(const char* shaderName, bool fragmentStage, const char* errorText) {
    g_ShaderErrorName = shaderName ? shaderName : "";
    g_ShaderErrorFragment = fragmentStage;
    g_EventType = EVENT_TYPE_NONE;
    Error_ReportText(errorText);
}
