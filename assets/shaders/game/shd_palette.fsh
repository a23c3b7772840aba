#version 330 core
// A handheld console's palette: the picture read at the centres of its size.xy pixels, its
// luminance cut to size.z + 1 levels and shown on a ramp of four greens.
in vec4 v_Colour;
in vec2 v_TextureCoord;
uniform sampler2D lf_BaseTexture;
uniform vec3 size;
out vec4 out_Colour;

// The green for a level from 0 (darkest) to 1 (lightest).
vec3 Shade(float level) {
    const vec3 shades[4] = vec3[4](vec3(0.059, 0.220, 0.059), vec3(0.188, 0.384, 0.188),
                                   vec3(0.545, 0.675, 0.059), vec3(0.608, 0.737, 0.059));
    float at = clamp(level, 0.0, 1.0) * 3.0;
    int i = int(min(floor(at), 2.0));
    return mix(shades[i], shades[i + 1], at - float(i));
}

void main() {
    vec2 uv = v_TextureCoord;
    if (size.x > 0.0 && size.y > 0.0) uv = (floor(uv * size.xy) + 0.5) / size.xy;
    vec4 c = texture(lf_BaseTexture, uv);
    float levels = max(floor(size.z), 1.0);
    float luminance = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    float level = floor(luminance * levels + 0.5) / levels;
    out_Colour = vec4(Shade(level), c.a) * v_Colour;
}
