// The vertex stage's clip-space conversion. Render targets hold row 0 at the top in GL's
// memory too, so clip y is negated (viewports and scissors then keep their top-left
// numbers); Direct3D's depth range 0..w becomes GL's -w..w.
#include "platform/gpu/gl_shader_source.h"

namespace {

constexpr const char* kDefaultVersion = "#version 330 core\n";

constexpr const char* kVertexMain = R"(
#undef main
void main() {
    gpu_shader_main();
    gl_Position.y = -gl_Position.y;
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
}
)";

// Splits the source after its #version line: the head holds that line (or a default one)
// and `line` the number of the line that follows it in the original source.
void SplitVersion(const char* source, std::string& head, std::string& body, int& line) {
    const std::string text = source ? source : "";
    size_t start = 0;
    line = 1;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const size_t first = text.find_first_not_of(" \t", start);
        if (first != std::string::npos && text.compare(first, 8, "#version") == 0) {
            const size_t after = end == std::string::npos ? text.size() : end + 1;
            head = text.substr(0, after);
            if (head.back() != '\n') head += '\n';
            body = text.substr(after);
            line += 1;
            return;
        }
        if (end == std::string::npos) break;
        start = end + 1;
        ++line;
    }
    head = kDefaultVersion;
    body = text;
    line = 1;
}

} // namespace

std::string GlShaderSource_Vertex(const char* source) {
    std::string head;
    std::string body;
    int line = 1;
    SplitVersion(source, head, body, line);
    return head + "#define main gpu_shader_main\n#line " + std::to_string(line) + "\n" + body +
           kVertexMain;
}

std::string GlShaderSource_Pixel(const char* source) {
    std::string head;
    std::string body;
    int line = 1;
    SplitVersion(source, head, body, line);
    return line == 1 ? head + "#line 1\n" + body : head + body;
}
