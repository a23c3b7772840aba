// The native shader table: creation from two blobs, the constant buffers with their CPU copies,
// the uniform, sampler and input tables, and release and re-creation with the device.
#include "runner/gfx/shaders/native_shader.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/device/gpu_check.h"

#include <strings.h>

#include <cstring>

// Keeps a table of shaders, each built from a vertex and a pixel blob, and addresses them by
// index. Creation reflects both blobs, allocates the CPU copies of the constant buffers once, then
// makes the device objects and the lookup tables. The reflection and the CPU copies outlive a
// device release, so the device half can be rebuilt from them without the blobs. When the device
// is replaced, NativeShader_ReleaseAll has to run before NativeShader_RecreateAll, because
// rebuilding appends to the tables and overwrites the object pointers.
int32_t g_BaseTextureStage = 0;

namespace {

std::vector<NativeShader*> g_NativeShaders;

template <typename T> void Release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// The numbers are positions in SemanticNames, so the two tables have to change together.
const struct {
    const char* name;
    int32_t usage;
} kInputUsages[] = {
    {"POSITION", 1},    {"COLOR", 2},        {"NORMAL", 3},     {"TEXCOORD", 4},
    {"BLENDWEIGHT", 5}, {"BLENDINDICES", 6}, {"PSIZE", 7},      {"TANGENT", 8},
    {"BINORMAL", 9},    {"TESSFACTOR", 10},  {"POSITIONT", 11}, {"FOG", 12},
};

// Lists the vertex stage's buffers first and the pixel stage's after them; BuildUniforms relies on
// this order. It runs once per shader, since a second run would append every buffer again.
void BuildConstantBuffers(NativeShader& s) {
    const ShaderReflection* stages[2] = {&s.vertex, &s.pixel};
    for (int stage = 0; stage < 2; ++stage)
        for (const ShaderReflection::ConstantBuffer& row : stages[stage]->constantBuffers) {
            ShaderConstantBuffer b;
            b.slot = row.slot;
            b.size = row.size;
            b.stage = stage;
            // A buffer of size 0 still gets one byte of storage.
            b.data = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(row.size > 0 ? row.size : 1),
                                                                __FILE__, __LINE__, true));
            s.constantBuffers.push_back(b);
        }
}

void CreateConstantBuffers(NativeShader& s) {
    for (ShaderConstantBuffer& b : s.constantBuffers) {
        GpuBufferDesc desc;
        desc.byteWidth = uint32_t(b.size);
        desc.usage = GPU_USAGE_DEFAULT;
        desc.bindFlags = GPU_BIND_CONSTANT_BUFFER;
        GR_CHECK(g_DisplayDevice.device->CreateBuffer(desc, nullptr, &b.buffer),
                 "GR_D3D_Device->CreateBuffer");
        // A new device buffer holds none of the values, so marking it dirty makes the next commit
        // upload the CPU copy, including uniforms set before a device release.
        b.dirty = true;
    }
}

void BuildSamplers(NativeShader& s) {
    const ShaderReflection* stages[2] = {&s.vertex, &s.pixel};
    for (int stage = 0; stage < 2; ++stage)
        for (const ShaderReflection::Sampler& row : stages[stage]->samplers)
            s.samplers.push_back({row.name, row.slot, stage});
}

void BuildUniforms(NativeShader& s) {
    const int32_t vertexBuffers = int32_t(s.vertex.constantBuffers.size());
    const ShaderReflection* stages[2] = {&s.vertex, &s.pixel};
    for (int stage = 0; stage < 2; ++stage)
        for (const ShaderReflection::Variable& row : stages[stage]->variables) {
            // A row counts buffers within its own stage, while the shared list has the vertex
            // buffers first. With 2 vertex buffers, buffer 0 of the pixel stage is entry 2 of the
            // list.
            const int32_t buffer = row.buffer + (stage ? vertexBuffers : 0);
            if (buffer < 0 || buffer >= int32_t(s.constantBuffers.size())) continue;
            ShaderConstantBuffer& b = s.constantBuffers[size_t(buffer)];
            // A row that reaches outside its buffer gets no storage to write into.
            if (row.offset < 0 || row.size < 0 || int64_t(row.offset) + row.size > b.size) continue;
            // The pointer goes straight into the CPU copy, whose allocation stays in place until
            // the shader is deleted.
            s.uniforms.push_back({row.name, b.data + row.offset, buffer, row.offset, row.size,
                                  row.type, row.columns, row.rows, row.elements});
        }
}

void BuildInputs(NativeShader& s) {
    for (const ShaderReflection::Input& row : s.vertex.inputs) {
        // A semantic name that is not in the table counts as usage 4, TEXCOORD. The comparison
        // ignores case.
        int32_t usage = 4;
        for (const auto& known : kInputUsages)
            if (!strcasecmp(row.name, known.name)) usage = known.usage;
        s.inputs.push_back({usage, row.index});
    }
}

// The GPU layer's description of a stage: source, inputs, blocks and samplers by name.
struct StageDesc {
    std::vector<GpuShaderInput> inputs;
    std::vector<GpuShaderBinding> buffers;
    std::vector<GpuShaderBinding> textures;
    GpuShaderDesc desc;

    // The description points into this object's vectors and at the reflection's strings, so both
    // must stay alive while the device reads it.
    explicit StageDesc(const ShaderReflection& r, bool vertexStage) {
        if (vertexStage)
            for (const ShaderReflection::Input& in : r.inputs)
                inputs.push_back({in.name, uint32_t(in.index), in.attribute});
        for (const ShaderReflection::ConstantBuffer& b : r.constantBuffers)
            buffers.push_back({b.name, uint32_t(b.slot), 0});
        for (const ShaderReflection::Sampler& t : r.samplers)
            textures.push_back({t.name, uint32_t(t.slot), uint32_t(t.slot)});
        // The data pointers are taken only after the vectors are full, because growth could move
        // their storage.
        desc = {r.bytecode,
                inputs.data(),
                uint32_t(inputs.size()),
                buffers.data(),
                uint32_t(buffers.size()),
                textures.data(),
                uint32_t(textures.size())};
    }
};

// -1 or -2 when the device refuses a stage or the pair does not link.
int32_t CreateDeviceObjects(NativeShader& s) {
    CGpuDevice* device = g_DisplayDevice.device;
    if (!device) return -1;
    const StageDesc vertex(s.vertex, true);
    const StageDesc pixel(s.pixel, false);
    // On failure the objects made so far stay in the shader; both callers clean up, one by
    // deleting it and the other through ReleaseDeviceObjects.
    if (Gpu_Failed(device->CreateVertexShader(vertex.desc, &s.vertexShader))) return -1;
    if (Gpu_Failed(device->CreatePixelShader(pixel.desc, &s.pixelShader))) return -2;
    if (Gpu_Failed(device->LinkShaders(s.vertexShader, s.pixelShader))) return -2;
    // BuildUniforms reads the constant buffer list, which BuildConstantBuffers must have filled
    // before this function runs.
    CreateConstantBuffers(s);
    BuildSamplers(s);
    BuildUniforms(s);
    BuildInputs(s);
    return 0;
}

// Undoes CreateDeviceObjects but keeps the constant buffer entries and their CPU data for a later
// rebuild. It can run twice, as released pointers are null and cleared tables are empty.
void ReleaseDeviceObjects(NativeShader& s) {
    Release(s.vertexShader);
    Release(s.pixelShader);
    for (ShaderConstantBuffer& b : s.constantBuffers)
        Release(b.buffer);
    s.samplers.clear();
    s.uniforms.clear();
    s.inputs.clear();
    for (InputLayoutCacheEntry& e : s.layouts)
        Release(e.layout);
    s.layouts.clear();
    // The remembered index would otherwise point into the emptied layout cache.
    s.lastLayout = -1;
}

} // namespace

const char* const SemanticNames[15] = {"INVALID",  "POSITION",    "COLOR",        "NORMAL",
                                       "TEXCOORD", "BLENDWEIGHT", "BLENDINDICES", "PSIZE",
                                       "TANGENT",  "BINORMAL",    "TESSFACTOR",   "POSITIONT",
                                       "FOG",      "DEPTH",       "SAMPLE"};

// The device buffers are released while their entries still exist, then the CPU copies are freed.
// The reflection members free their own strings afterwards.
NativeShader::~NativeShader() {
    ReleaseDeviceObjects(*this);
    for (ShaderConstantBuffer& b : constantBuffers)
        MemoryManager::Free(b.data);
}

void NativeShader::CommitConstantBuffers() {
    CGpuContext* context = g_DisplayDevice.context;
    if (!context) return;
    for (ShaderConstantBuffer& b : constantBuffers) {
        // Only changed data is uploaded, but the binding below is done for unchanged buffers too.
        if (b.dirty && b.buffer) {
            context->UpdateSubresource(b.buffer, 0, nullptr, b.data, 0, 0);
            b.dirty = false;
        }
        if (b.stage == 1)
            context->PSSetConstantBuffers(uint32_t(b.slot), 1, &b.buffer);
        else
            context->VSSetConstantBuffers(uint32_t(b.slot), 1, &b.buffer);
    }
}

CGpuInputLayout* NativeShader::GetInputLayout(uint32_t format) {
    return InputLayout_GetOrCreate(format, &lastLayout, &layouts, inputs.data(),
                                   int32_t(inputs.size()), vertexShader);
}

int32_t NativeShader_Create(const uint8_t* vertexBlob, uint32_t vertexAvailable,
                            const uint8_t* pixelBlob, uint32_t pixelAvailable) {
    auto* s = new NativeShader();
    // Deleting the shader also frees whatever a partly read blob has already copied.
    if (!ShaderBlob_Reflect(vertexBlob, vertexAvailable, s->vertex) ||
        !ShaderBlob_Reflect(pixelBlob, pixelAvailable, s->pixel)) {
        delete s;
        return -3;
    }
    BuildConstantBuffers(*s);
    if (const int32_t failed = CreateDeviceObjects(*s); failed < 0) {
        delete s;
        return failed;
    }
    // The index stays valid until NativeShader_FreeAll, since no other function removes entries.
    g_NativeShaders.push_back(s);
    return int32_t(g_NativeShaders.size() - 1);
}

NativeShader* NativeShader_Get(int32_t index) {
    // A negative index, such as a failure code from NativeShader_Create, gives null just like one
    // past the end.
    return index >= 0 && index < int32_t(g_NativeShaders.size()) ? g_NativeShaders[size_t(index)]
                                                                 : nullptr;
}

int32_t NativeShader_Count() {
    return int32_t(g_NativeShaders.size());
}

void NativeShader_ReleaseAll() {
    for (NativeShader* s : g_NativeShaders)
        ReleaseDeviceObjects(*s);
}

void NativeShader_RecreateAll() {
    for (NativeShader* s : g_NativeShaders) {
        // A shader that fails keeps its place in the table with null device objects, so the
        // indices of the others do not shift.
        if (CreateDeviceObjects(*s) < 0) ReleaseDeviceObjects(*s);
    }
}

void NativeShader_FreeAll() {
    for (NativeShader* s : g_NativeShaders)
        delete s;
    g_NativeShaders.clear();
}
