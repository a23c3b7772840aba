#version 330 core
// The vertex stage of the palette pass: the full-screen quad of the previous stage's surface.
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TextureCoord;
uniform mat4 lf_Matrices[5];
out vec4 v_Colour;
out vec2 v_TextureCoord;
void main() {
    gl_Position = lf_Matrices[4] * vec4(in_Position, 1.0);
    v_Colour = in_Colour;
    v_TextureCoord = in_TextureCoord;
}
