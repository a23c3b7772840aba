#version 330 core
// Pixelation: the picture of size.xy pixels shown in blocks of 4 x 4 of them, each block the
// colour at its centre.
in vec4 v_Colour;
in vec2 v_TextureCoord;
uniform sampler2D lf_BaseTexture;
uniform vec2 size;
out vec4 out_Colour;
const float kBlock = 4.0;
void main() {
    vec2 blocks = max(size / kBlock, vec2(1.0));
    vec2 uv = (floor(v_TextureCoord * blocks) + 0.5) / blocks;
    out_Colour = texture(lf_BaseTexture, uv) * v_Colour;
}
