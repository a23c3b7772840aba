#version 330 core
// Inverted colours; alpha is kept.
in vec4 v_Colour;
in vec2 v_TextureCoord;
uniform sampler2D lf_BaseTexture;
out vec4 out_Colour;
void main() {
    vec4 c = texture(lf_BaseTexture, v_TextureCoord);
    out_Colour = vec4(1.0 - c.rgb, c.a) * v_Colour;
}
