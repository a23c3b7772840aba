#version 330 core
// An old tube screen: the picture bulged by u_curvature (black outside the tube), every other
// row of u_resolution darkened by u_scanline_intensity, a faint flicker over u_time, then
// contrast, brightness and a colour shift.
in vec4 v_Colour;
in vec2 v_TextureCoord;
uniform sampler2D lf_BaseTexture;
uniform float u_time;
uniform vec2 u_resolution;
uniform float u_scanline_intensity;
uniform float u_curvature;
uniform float u_brightness;
uniform float u_contrast;
uniform vec3 u_color_shift;
out vec4 out_Colour;
void main() {
    vec2 centred = v_TextureCoord * 2.0 - 1.0;
    centred *= 1.0 + u_curvature * dot(centred, centred);
    vec2 uv = centred * 0.5 + 0.5;
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) {
        out_Colour = vec4(0.0, 0.0, 0.0, v_Colour.a);
        return;
    }
    vec4 c = texture(lf_BaseTexture, uv);
    float row = uv.y * max(u_resolution.y, 1.0) - 0.5;
    float scanline = 1.0 - u_scanline_intensity * (0.5 - 0.5 * cos(row * 3.14159265));
    float flicker = 1.0 - 0.01 * (0.5 + 0.5 * sin(u_time * 50.0));
    vec3 rgb = (c.rgb * scanline - 0.5) * u_contrast + 0.5;
    rgb *= u_brightness * flicker * u_color_shift;
    out_Colour = vec4(clamp(rgb, 0.0, 1.0), c.a) * v_Colour;
}
