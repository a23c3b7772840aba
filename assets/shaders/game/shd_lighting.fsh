#version 330 core
// A lit sprite: texture x vertex colour x (ambient + the point lights around the pixel's room
// position). A light adds colour x intensity at its centre, fading to nothing at its radius.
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
    vec3 light = u_ambientLight;
    int count = clamp(u_lightCount, 0, 32);
    for (int i = 0; i < count; ++i) {
        float radius = u_lightRadii[i];
        if (radius <= 0.0) continue;
        float near = clamp(1.0 - distance(v_RoomPosition, u_lightPositions[i]) / radius, 0.0, 1.0);
        light += u_lightColors[i] * (u_lightIntensities[i] * near * near);
    }
    vec4 base = texture(lf_BaseTexture, v_TextureCoord) * v_Colour;
    out_Colour = vec4(base.rgb * max(light, vec3(0.0)), base.a);
}
