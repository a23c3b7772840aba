#version 330 core
// SDF text with effects: a glow between two field values, an outline out to a threshold and
// the core inside its threshold, each over the one before.
in vec4 v_Colour;
in vec2 v_TextureCoord;
uniform sampler2D lf_BaseTexture;
uniform float lf_SDF_DrawGlow;
uniform vec2 lf_SDF_Glow_MinMax;
uniform vec4 lf_SDF_Glow_Col;
uniform float lf_SDF_DrawOutline;
uniform float lf_SDF_Outline_Thresh;
uniform vec4 lf_SDF_Outline_Col;
uniform float lf_SDF_Core_Thresh;
uniform vec4 lf_SDF_Core_Col;
out vec4 out_Colour;

// Paints a layer of the colour and coverage over what is there (premultiplied).
vec4 Over(vec4 below, vec3 colour, float alpha) {
    return vec4(colour * alpha + below.rgb * (1.0 - alpha), alpha + below.a * (1.0 - alpha));
}

void main() {
    float d = texture(lf_BaseTexture, v_TextureCoord).a;
    float w = max(fwidth(d) * 0.5, 0.0001);
    vec4 c = vec4(0.0);
    if (lf_SDF_DrawGlow > 0.5) {
        float glow = smoothstep(lf_SDF_Glow_MinMax.x, lf_SDF_Glow_MinMax.y + w, d);
        c = Over(c, lf_SDF_Glow_Col.rgb, glow * lf_SDF_Glow_Col.a);
    }
    if (lf_SDF_DrawOutline > 0.5) {
        float outline = smoothstep(lf_SDF_Outline_Thresh - w, lf_SDF_Outline_Thresh + w, d);
        c = Over(c, lf_SDF_Outline_Col.rgb, outline * lf_SDF_Outline_Col.a);
    }
    float core = smoothstep(lf_SDF_Core_Thresh - w, lf_SDF_Core_Thresh + w, d);
    c = Over(c, lf_SDF_Core_Col.rgb * v_Colour.rgb, core * lf_SDF_Core_Col.a);
    float alpha = c.a * v_Colour.a;
    out_Colour = vec4(c.a > 0.0 ? c.rgb / c.a : vec3(0.0), alpha);
}
