#version 330 core
// Plain SDF text: the glyph texture's alpha is the distance field, 0.5 on the outline.
in vec4 v_Colour;
in vec2 v_TextureCoord;
uniform sampler2D lf_BaseTexture;
out vec4 out_Colour;
void main() {
    float d = texture(lf_BaseTexture, v_TextureCoord).a;
    float w = max(fwidth(d) * 0.5, 0.0001);
    out_Colour = vec4(v_Colour.rgb, v_Colour.a * smoothstep(0.5 - w, 0.5 + w, d));
}
