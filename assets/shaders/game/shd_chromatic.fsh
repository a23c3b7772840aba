#version 330 core
// Chromatic aberration: red and blue taken apart along the line from the screen's centre, by
// u_aberration_strength of the width at the left and right edges and by as many pixels at the
// top and bottom.
in vec4 v_Colour;
in vec2 v_TextureCoord;
uniform sampler2D lf_BaseTexture;
uniform vec2 u_resolution;
uniform float u_aberration_strength;
out vec4 out_Colour;
void main() {
    float aspect = u_resolution.y > 0.0 ? u_resolution.x / u_resolution.y : 1.0;
    vec2 shift = (v_TextureCoord - 0.5) * 2.0 * u_aberration_strength * vec2(1.0, aspect);
    vec4 centre = texture(lf_BaseTexture, v_TextureCoord);
    float red = texture(lf_BaseTexture, v_TextureCoord + shift).r;
    float blue = texture(lf_BaseTexture, v_TextureCoord - shift).b;
    out_Colour = vec4(red, centre.g, blue, centre.a) * v_Colour;
}
