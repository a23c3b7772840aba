#version 330 core
// A dark, soft silhouette of the frame: its alpha averaged over the 3 x 3 texels around the
// pixel, in black at the vertex alpha.
in vec4 v_Colour;
in vec2 v_TextureCoord;
uniform sampler2D lf_BaseTexture;
uniform vec2 u_texelSize;
out vec4 out_Colour;
void main() {
    float alpha = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            alpha += texture(lf_BaseTexture, v_TextureCoord + vec2(x, y) * u_texelSize).a;
    out_Colour = vec4(0.0, 0.0, 0.0, alpha / 9.0 * v_Colour.a);
}
