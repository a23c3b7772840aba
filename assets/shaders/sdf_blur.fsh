#version 330 core
// The drop shadow of SDF text: the field faded between two values, in the shadow's colour.
in vec4 v_Colour;
in vec2 v_TextureCoord;
uniform sampler2D lf_BaseTexture;
uniform vec2 lf_SDF_Blur_MinMax;
uniform vec4 lf_SDF_Blur_Col;
out vec4 out_Colour;
void main() {
    float d = texture(lf_BaseTexture, v_TextureCoord).a;
    float w = max(fwidth(d) * 0.5, 0.0001);
    float a = smoothstep(lf_SDF_Blur_MinMax.x - w, lf_SDF_Blur_MinMax.y + w, d);
    out_Colour = vec4(lf_SDF_Blur_Col.rgb, lf_SDF_Blur_Col.a * a * v_Colour.a);
}
