#version 330 core
// A lit sprite: texture x vertex colour x (ambient + the point lights around the pixel's room
// position). A light adds colour x intensity at its centre, fading to nothing at its radius.
// Transparent pixels and lights out of reach skip the work: the loop is the shader's cost.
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
        if (radius <= 0.0 || squared >= radius * radius) continue;
        float near = 1.0 - sqrt(squared) / radius;
        light += u_lightColors[i] * (u_lightIntensities[i] * near * near);
    }
    out_Colour = vec4(base.rgb * max(light, vec3(0.0)), base.a);
}
