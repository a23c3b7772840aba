// Prepares GLSL sources for the GL driver: a #version line when the source has none, and for
// vertex shaders a main of our own that turns the shader's Direct3D clip position into GL's.
#pragma once

#include <string>

std::string GlShaderSource_Vertex(const char* source);
std::string GlShaderSource_Pixel(const char* source);
