#version 330 core
// Smoothing in place of a frame history: the pixel blended with its four neighbours one texel
// (u_texel) away, the pixel itself weighted u_strength, so that thin edges stop shimmering.
in vec4 v_Colour;
in vec2 v_TextureCoord;
uniform sampler2D lf_BaseTexture;
uniform vec2 u_texel;
uniform float u_strength;
out vec4 out_Colour;
void main() {
    float weight = max(u_strength, 0.0);
    vec4 sum = texture(lf_BaseTexture, v_TextureCoord) * weight;
    sum += texture(lf_BaseTexture, v_TextureCoord + vec2(u_texel.x, 0.0));
    sum += texture(lf_BaseTexture, v_TextureCoord - vec2(u_texel.x, 0.0));
    sum += texture(lf_BaseTexture, v_TextureCoord + vec2(0.0, u_texel.y));
    sum += texture(lf_BaseTexture, v_TextureCoord - vec2(0.0, u_texel.y));
    out_Colour = sum / (weight + 4.0) * v_Colour;
}
