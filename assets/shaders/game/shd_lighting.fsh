#version 330 core
// A lit sprite: texture x vertex colour x (ambient + the point lights around the pixel's room
// position). A light adds colour x intensity at its centre, fading to nothing at its radius; an
// intensity below 0 (a light dimmer than the daylight) adds nothing, so no light darkens.
// Transparent pixels skip the work. The loop is the shader's cost: it runs only to the light
// count, and its body has no branch, since a software renderer runs both sides of one for every
// pixel and pays for the mask besides; a light out of reach adds its colour times 0.
in vec4 v_Colour;
in vec2 v_TextureCoord;
in vec2 v_RoomPosition;
uniform sampler2D lf_BaseTexture;
uniform int u_lightCount;
uniform vec2 u_lightPositions[32];
uniform float u_lightIntensities[32];
uniform float u_lightRadii[32];
uniform vec3 u_lightColors[32];
uniform vec3 u_ambientLight;
out vec4 out_Colour;
void main() {
    vec4 base = texture(lf_BaseTexture, v_TextureCoord) * v_Colour;
    if (base.a <= 0.0) {
        out_Colour = base;
        return;
    }
    vec3 light = u_ambientLight;
    int count = clamp(u_lightCount, 0, 32);
    for (int i = 0; i < count; ++i) {
        float radius = u_lightRadii[i];
        vec2 offset = v_RoomPosition - u_lightPositions[i];
        float squared = dot(offset, offset);
        float near = 1.0 - sqrt(squared) / radius;
        bool reached = radius > 0.0 && squared < radius * radius;
        float intensity = max(u_lightIntensities[i], 0.0);
        light += u_lightColors[i] * (reached ? intensity * near * near : 0.0);
    }
    out_Colour = vec4(base.rgb * max(light, vec3(0.0)), base.a);
}
