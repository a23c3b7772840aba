#version 330 core
// Sepia: the colours mixed into warm browns.
in vec4 v_Colour;
in vec2 v_TextureCoord;
uniform sampler2D lf_BaseTexture;
out vec4 out_Colour;
void main() {
    vec4 c = texture(lf_BaseTexture, v_TextureCoord);
    vec3 sepia = vec3(dot(c.rgb, vec3(0.393, 0.769, 0.189)), dot(c.rgb, vec3(0.349, 0.686, 0.168)),
                      dot(c.rgb, vec3(0.272, 0.534, 0.131)));
    out_Colour = vec4(min(sepia, vec3(1.0)), c.a) * v_Colour;
}
