// The OpenGL 3.3 core entry points the GPU layer calls, loaded through SDL once a context
// is current. Backend-internal: nothing above platform/gpu includes this.
#pragma once

#include <GL/glcorearb.h>

// X(type, member, name) for every entry point.
#define GPU_GL_FUNCTIONS(X)                                                                        \
    X(PFNGLGETERRORPROC, GetError, glGetError)                                                     \
    X(PFNGLGETINTEGERVPROC, GetIntegerv, glGetIntegerv)                                            \
    X(PFNGLGETFLOATVPROC, GetFloatv, glGetFloatv)                                                  \
    X(PFNGLGETSTRINGPROC, GetString, glGetString)                                                  \
    X(PFNGLGETSTRINGIPROC, GetStringi, glGetStringi)                                               \
    X(PFNGLENABLEPROC, Enable, glEnable)                                                           \
    X(PFNGLDISABLEPROC, Disable, glDisable)                                                        \
    X(PFNGLENABLEIPROC, Enablei, glEnablei)                                                        \
    X(PFNGLDISABLEIPROC, Disablei, glDisablei)                                                     \
    X(PFNGLVIEWPORTPROC, Viewport, glViewport)                                                     \
    X(PFNGLDEPTHRANGEPROC, DepthRange, glDepthRange)                                               \
    X(PFNGLSCISSORPROC, Scissor, glScissor)                                                        \
    X(PFNGLCLEARCOLORPROC, ClearColor, glClearColor)                                               \
    X(PFNGLCLEARPROC, Clear, glClear)                                                              \
    X(PFNGLCLEARBUFFERFVPROC, ClearBufferfv, glClearBufferfv)                                      \
    X(PFNGLCLEARBUFFERIVPROC, ClearBufferiv, glClearBufferiv)                                      \
    X(PFNGLCLEARBUFFERUIVPROC, ClearBufferuiv, glClearBufferuiv)                                   \
    X(PFNGLCLEARBUFFERFIPROC, ClearBufferfi, glClearBufferfi)                                      \
    X(PFNGLCOLORMASKIPROC, ColorMaski, glColorMaski)                                               \
    X(PFNGLDEPTHMASKPROC, DepthMask, glDepthMask)                                                  \
    X(PFNGLDEPTHFUNCPROC, DepthFunc, glDepthFunc)                                                  \
    X(PFNGLSTENCILFUNCSEPARATEPROC, StencilFuncSeparate, glStencilFuncSeparate)                    \
    X(PFNGLSTENCILOPSEPARATEPROC, StencilOpSeparate, glStencilOpSeparate)                          \
    X(PFNGLSTENCILMASKPROC, StencilMask, glStencilMask)                                            \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate, glBlendFuncSeparate)                          \
    X(PFNGLBLENDEQUATIONSEPARATEPROC, BlendEquationSeparate, glBlendEquationSeparate)              \
    X(PFNGLBLENDCOLORPROC, BlendColor, glBlendColor)                                               \
    X(PFNGLSAMPLEMASKIPROC, SampleMaski, glSampleMaski)                                            \
    X(PFNGLCULLFACEPROC, CullFace, glCullFace)                                                     \
    X(PFNGLFRONTFACEPROC, FrontFace, glFrontFace)                                                  \
    X(PFNGLPOLYGONMODEPROC, PolygonMode, glPolygonMode)                                            \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset, glPolygonOffset)                                      \
    X(PFNGLGENBUFFERSPROC, GenBuffers, glGenBuffers)                                               \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, glDeleteBuffers)                                      \
    X(PFNGLBINDBUFFERPROC, BindBuffer, glBindBuffer)                                               \
    X(PFNGLBINDBUFFERBASEPROC, BindBufferBase, glBindBufferBase)                                   \
    X(PFNGLBUFFERDATAPROC, BufferData, glBufferData)                                               \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData, glBufferSubData)                                      \
    X(PFNGLMAPBUFFERRANGEPROC, MapBufferRange, glMapBufferRange)                                   \
    X(PFNGLUNMAPBUFFERPROC, UnmapBuffer, glUnmapBuffer)                                            \
    X(PFNGLCOPYBUFFERSUBDATAPROC, CopyBufferSubData, glCopyBufferSubData)                          \
    X(PFNGLGENTEXTURESPROC, GenTextures, glGenTextures)                                            \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures, glDeleteTextures)                                   \
    X(PFNGLBINDTEXTUREPROC, BindTexture, glBindTexture)                                            \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture, glActiveTexture)                                      \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D, glTexImage2D)                                               \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D, glTexSubImage2D)                                      \
    X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, CompressedTexImage2D, glCompressedTexImage2D)                 \
    X(PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC, CompressedTexSubImage2D, glCompressedTexSubImage2D)        \
    X(PFNGLTEXIMAGE2DMULTISAMPLEPROC, TexImage2DMultisample, glTexImage2DMultisample)              \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri, glTexParameteri)                                      \
    X(PFNGLPIXELSTOREIPROC, PixelStorei, glPixelStorei)                                            \
    X(PFNGLGENSAMPLERSPROC, GenSamplers, glGenSamplers)                                            \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers, glDeleteSamplers)                                   \
    X(PFNGLBINDSAMPLERPROC, BindSampler, glBindSampler)                                            \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri, glSamplerParameteri)                          \
    X(PFNGLSAMPLERPARAMETERFPROC, SamplerParameterf, glSamplerParameterf)                          \
    X(PFNGLSAMPLERPARAMETERFVPROC, SamplerParameterfv, glSamplerParameterfv)                       \
    X(PFNGLCREATESHADERPROC, CreateShader, glCreateShader)                                         \
    X(PFNGLSHADERSOURCEPROC, ShaderSource, glShaderSource)                                         \
    X(PFNGLCOMPILESHADERPROC, CompileShader, glCompileShader)                                      \
    X(PFNGLGETSHADERIVPROC, GetShaderiv, glGetShaderiv)                                            \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog, glGetShaderInfoLog)                             \
    X(PFNGLDELETESHADERPROC, DeleteShader, glDeleteShader)                                         \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram, glCreateProgram)                                      \
    X(PFNGLATTACHSHADERPROC, AttachShader, glAttachShader)                                         \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation, glBindAttribLocation)                       \
    X(PFNGLLINKPROGRAMPROC, LinkProgram, glLinkProgram)                                            \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv, glGetProgramiv)                                         \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog, glGetProgramInfoLog)                          \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram, glDeleteProgram)                                      \
    X(PFNGLUSEPROGRAMPROC, UseProgram, glUseProgram)                                               \
    X(PFNGLGETUNIFORMBLOCKINDEXPROC, GetUniformBlockIndex, glGetUniformBlockIndex)                 \
    X(PFNGLUNIFORMBLOCKBINDINGPROC, UniformBlockBinding, glUniformBlockBinding)                    \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, glGetUniformLocation)                       \
    X(PFNGLUNIFORM1IPROC, Uniform1i, glUniform1i)                                                  \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, glGenVertexArrays)                                \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, glDeleteVertexArrays)                       \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, glBindVertexArray)                                \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, glEnableVertexAttribArray)        \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray, glDisableVertexAttribArray)     \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, glVertexAttribPointer)                    \
    X(PFNGLVERTEXATTRIBIPOINTERPROC, VertexAttribIPointer, glVertexAttribIPointer)                 \
    X(PFNGLDRAWARRAYSPROC, DrawArrays, glDrawArrays)                                               \
    X(PFNGLDRAWELEMENTSBASEVERTEXPROC, DrawElementsBaseVertex, glDrawElementsBaseVertex)           \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers, glGenFramebuffers)                                \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers, glDeleteFramebuffers)                       \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer, glBindFramebuffer)                                \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D, glFramebufferTexture2D)                 \
    X(PFNGLDRAWBUFFERSPROC, DrawBuffers, glDrawBuffers)                                            \
    X(PFNGLREADBUFFERPROC, ReadBuffer, glReadBuffer)                                               \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus, glCheckFramebufferStatus)           \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer, glBlitFramebuffer)                                \
    X(PFNGLREADPIXELSPROC, ReadPixels, glReadPixels)                                               \
    X(PFNGLFLUSHPROC, Flush, glFlush)

// Entry points past GL 3.3: null when the driver lacks them (GlCaps says which it offers).
#define GPU_GL_OPTIONAL_FUNCTIONS(X) X(PFNGLCLIPCONTROLPROC, ClipControl, glClipControl)

struct GlApi {
// Turns an entry into a member declaration: the entry for glEnable becomes PFNGLENABLEPROC Enable
// = nullptr. The third argument is not needed here but must stay, because the loader expands the
// same entries and uses it as the lookup string. The type has to be the one that belongs to the
// function, since the loader casts whatever address it gets to that type and the compiler cannot
// notice a mismatch. The null start value is what lets the optional members show that nothing was
// found.
#define GPU_GL_MEMBER(type, member, name) type member = nullptr;
    // Both lists become members of one struct, so a call site looks the same for either kind.
    // Required members need no null test after a successful load; ClipControl, the one optional
    // member, does need a check before use. To add a function, add one entry to the fitting list;
    // the member and its lookup follow from it. The members are plain pointers, so the loader can
    // publish the finished table by a single struct assignment.
    GPU_GL_FUNCTIONS(GPU_GL_MEMBER)
    GPU_GL_OPTIONAL_FUNCTIONS(GPU_GL_MEMBER)
#undef GPU_GL_MEMBER
};

// The entry points of the current context; valid after GlApi_Load succeeded.
extern GlApi gl;

// Loads every entry point; false, with the missing name in `missing`, when a required one is
// absent.
bool GlApi_Load(const char** missing);
