#version 330 core
// The vertex stage of the lit sprite: the room position goes on to the pixel stage, where the
// point lights are measured from.
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TextureCoord;
uniform mat4 lf_Matrices[5];
out vec4 v_Colour;
out vec2 v_TextureCoord;
out vec2 v_RoomPosition;
void main() {
    vec4 position = vec4(in_Position, 1.0);
    gl_Position = lf_Matrices[4] * position;
    v_RoomPosition = (lf_Matrices[2] * position).xy;
    v_Colour = in_Colour;
    v_TextureCoord = in_TextureCoord;
}
