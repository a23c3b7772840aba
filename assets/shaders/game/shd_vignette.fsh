#version 330 core
// A vignette: from u_vignette_radius out from the centre (in texture coordinates), over
// u_vignette_softness, the picture turns towards u_vignette_color, at most by
// u_vignette_strength.
in vec4 v_Colour;
in vec2 v_TextureCoord;
uniform sampler2D lf_BaseTexture;
uniform float u_vignette_strength;
uniform float u_vignette_radius;
uniform float u_vignette_softness;
uniform vec3 u_vignette_color;
out vec4 out_Colour;
void main() {
    vec4 c = texture(lf_BaseTexture, v_TextureCoord);
    float outside = distance(v_TextureCoord, vec2(0.5));
    float edge = u_vignette_radius + max(u_vignette_softness, 0.0001);
    float shade = clamp(smoothstep(u_vignette_radius, edge, outside) * u_vignette_strength, 0.0, 1.0);
    out_Colour = vec4(mix(c.rgb, u_vignette_color, shade), c.a) * v_Colour;
}
