// The shader whose compilation failed last: its name and stage head the error report.
#pragma once

// The failing shader's name ("" before any failure) and whether its fragment stage failed.
extern const char* g_ShaderErrorName;
extern bool g_ShaderErrorFragment;

// Records the shader and reports its compile error as a runtime error outside any event.
void Shader_ReportCompileError(const char* shaderName, bool fragmentStage, const char* errorText);
