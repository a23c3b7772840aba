#version 330 core
// Bloom: the bright parts of the picture, blurred over 3 x 3 taps twice blurSize apart (in
// texture coordinates), added on top at the given intensity. Few taps keep the full-screen pass
// cheap on a software renderer.
in vec4 v_Colour;
in vec2 v_TextureCoord;
uniform sampler2D lf_BaseTexture;
uniform float blurSize;
uniform float intensity;
out vec4 out_Colour;
void main() {
    vec4 base = texture(lf_BaseTexture, v_TextureCoord);
    vec3 bright = vec3(0.0);
    float total = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            float weight = 1.0 / float(1 + x * x + y * y);
            vec3 c = texture(lf_BaseTexture, v_TextureCoord + vec2(x, y) * 2.0 * blurSize).rgb;
            float luminance = dot(c, vec3(0.299, 0.587, 0.114));
            bright += c * smoothstep(0.6, 1.0, luminance) * weight;
            total += weight;
        }
    out_Colour = vec4(base.rgb + bright / total * intensity, base.a) * v_Colour;
}
