#version 330 core
// Greyscale: every channel the picture's luminance.
in vec4 v_Colour;
in vec2 v_TextureCoord;
uniform sampler2D lf_BaseTexture;
out vec4 out_Colour;
void main() {
    vec4 c = texture(lf_BaseTexture, v_TextureCoord);
    float luminance = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    out_Colour = vec4(vec3(luminance), c.a) * v_Colour;
}
