// Linking shader pairs: attribute locations from the vertex inputs, uniform blocks bound by
// name to the constant-buffer slots of their stage, sampler uniforms given texture units.
#include "platform/gpu/gl_programs.h"

#include "platform/gpu/gl_objects.h"

namespace {

// Binds each uniform block of the stage's table to its slot's binding point.
void BindBlocks(GLuint program, const std::vector<GlShaderBinding>& blocks, uint32_t base) {
    for (const GlShaderBinding& block : blocks) {
        // The linker may drop a block that the shaders don't use; its index is then invalid and
        // the entry is skipped. Pixel slot 2 gets binding 16 + 2 = 18, clear of the vertex slots.
        const GLuint index = gl.GetUniformBlockIndex(program, block.name.c_str());
        if (index != GL_INVALID_INDEX) gl.UniformBlockBinding(program, index, base + block.slot);
    }
}

// Hands out units in order of arrival, continuing from the vertex textures to the pixel ones. The
// program must be current, since Uniform1i writes to the current one. Unused samplers take no
// unit, and the limit keeps the scratch unit free.
void AssignUnits(GlProgram& program, const std::vector<GlShaderBinding>& textures) {
    for (const GlShaderBinding& texture : textures) {
        const GLint location = gl.GetUniformLocation(program.name, texture.name.c_str());
        if (location < 0 || program.samplers.size() >= GL_SCRATCH_UNIT) continue;
        const auto unit = static_cast<GLuint>(program.samplers.size());
        gl.Uniform1i(location, static_cast<GLint>(unit));
        program.samplers.push_back({unit, texture.slot, texture.samplerSlot});
    }
}

} // namespace

const GlProgram& GlProgramCache::Get(const GlVertexShader& vertex, const GlPixelShader* pixel,
                                     uint64_t serial, std::string& log) {
    // Serial 0 stands for no pixel shader.
    const std::pair key{vertex.Serial(), pixel ? pixel->Serial() : 0};
    auto& slot = programs_[key];
    if (slot) return *slot;
    // The program lives on the heap behind its map entry, so the returned reference holds until
    // Forget or DeleteAll removes it.
    slot = std::make_unique<GlProgram>();
    GlProgram& program = *slot;
    program.serial = serial;
    program.name = gl.CreateProgram();
    gl.AttachShader(program.name, vertex.name);
    if (pixel) gl.AttachShader(program.name, pixel->name);
    // Locations follow the order of the inputs and take effect only at linking, so they must be
    // bound before it.
    for (size_t i = 0; i < vertex.inputs.size(); ++i)
        gl.BindAttribLocation(program.name, static_cast<GLuint>(i),
                              vertex.inputs[i].attribute.c_str());
    gl.LinkProgram(program.name);
    GLint linked = GL_FALSE;
    gl.GetProgramiv(program.name, GL_LINK_STATUS, &linked);
    // A failed program stays in the cache with linked false. Later calls return it without linking
    // again and leave the log untouched.
    if (!linked) {
        GLint length = 0;
        gl.GetProgramiv(program.name, GL_INFO_LOG_LENGTH, &length);
        log.assign(static_cast<size_t>(length > 0 ? length : 1), '\0');
        gl.GetProgramInfoLog(program.name, length, nullptr, log.data());
        // Cuts the log at its terminator, which the reported length includes.
        log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
        return program;
    }
    program.linked = true;
    BindBlocks(program.name, vertex.constantBuffers, 0);
    if (pixel) BindBlocks(program.name, pixel->constantBuffers, GL_PIXEL_BINDING_BASE);
    GLint previous = 0;
    // The caller's current program is put back after the sampler uniforms are set.
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &previous);
    gl.UseProgram(program.name);
    AssignUnits(program, vertex.textures);
    if (pixel) AssignUnits(program, pixel->textures);
    gl.UseProgram(static_cast<GLuint>(previous));
    return program;
}

void GlProgramCache::Forget(uint64_t shaderSerial) {
    for (auto it = programs_.begin(); it != programs_.end();) {
        // A shader may be part of many pairs, so every entry is tested against both stages.
        if (it->first.first == shaderSerial || it->first.second == shaderSerial) {
            gl.DeleteProgram(it->second->name);
            it = programs_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlProgramCache::DeleteAll() {
    for (auto& [key, program] : programs_)
        gl.DeleteProgram(program->name);
    programs_.clear();
}
