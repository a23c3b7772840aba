#version 330 core
// An outline around the sprite: the best coverage within u_outlineWidth texels (eight
// directions, at most 16 texels out) shows in u_outlineColor under the sprite.
in vec4 v_Colour;
in vec2 v_TextureCoord;
uniform sampler2D lf_BaseTexture;
uniform vec2 u_texelSize;
uniform vec4 u_outlineColor;
uniform float u_outlineWidth;
out vec4 out_Colour;

// The colour with its coverage over what is below, not premultiplied.
vec4 Over(vec4 above, vec4 below) {
    float alpha = above.a + below.a * (1.0 - above.a);
    if (alpha <= 0.0) return vec4(0.0);
    return vec4((above.rgb * above.a + below.rgb * below.a * (1.0 - above.a)) / alpha, alpha);
}

void main() {
    vec4 base = texture(lf_BaseTexture, v_TextureCoord) * v_Colour;
    float near = 0.0;
    for (int k = 1; k <= 16; ++k) {
        if (float(k) > u_outlineWidth) break;
        for (int i = 0; i < 8; ++i) {
            float angle = float(i) * 0.78539816;
            vec2 offset = vec2(cos(angle), sin(angle)) * float(k) * u_texelSize;
            near = max(near, texture(lf_BaseTexture, v_TextureCoord + offset).a);
        }
    }
    out_Colour = Over(base, vec4(u_outlineColor.rgb, near * u_outlineColor.a * v_Colour.a));
}
