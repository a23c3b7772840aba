#version 330 core
// A glow around the sprite: the coverage of sixteen samples on two rings out to u_glow_size
// texels, raised by u_glow_strength and pulsing gently with u_time, in the vertex colour
// under the sprite.
in vec4 v_Colour;
in vec2 v_TextureCoord;
uniform sampler2D lf_BaseTexture;
uniform float u_time;
uniform vec2 u_texel_size;
uniform float u_glow_strength;
uniform float u_glow_size;
out vec4 out_Colour;

// The colour with its coverage over what is below, not premultiplied.
vec4 Over(vec4 above, vec4 below) {
    float alpha = above.a + below.a * (1.0 - above.a);
    if (alpha <= 0.0) return vec4(0.0);
    return vec4((above.rgb * above.a + below.rgb * below.a * (1.0 - above.a)) / alpha, alpha);
}

void main() {
    vec4 base = texture(lf_BaseTexture, v_TextureCoord) * v_Colour;
    float around = 0.0;
    for (int i = 0; i < 8; ++i) {
        float angle = float(i) * 0.78539816;
        vec2 reach = vec2(cos(angle), sin(angle)) * u_texel_size * u_glow_size;
        around += texture(lf_BaseTexture, v_TextureCoord + reach).a;
        around += texture(lf_BaseTexture, v_TextureCoord + reach * 0.5).a;
    }
    float pulse = 0.85 + 0.15 * sin(u_time * 3.0);
    float glow = clamp(around / 16.0 * u_glow_strength * pulse, 0.0, 1.0) * v_Colour.a;
    out_Colour = Over(base, vec4(v_Colour.rgb, glow));
}
