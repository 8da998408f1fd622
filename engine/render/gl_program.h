#pragma once
// Compiling and linking one shader program. Only engine/render/gl* files include GL.
#include <epoxy/gl.h>

#include <string>

#include "engine/render/render_result.h"

namespace gf::engine {

// "#version 330 core" on desktop GL, "#version 300 es" plus precisions on GLES.
std::string GlShaderHeader();

// `name` labels errors ("render: shader lit: 0:12: ..."). The program id is owned by the caller.
RenderResult<GLuint> BuildGlProgram(const std::string& name, const char* vertexBody,
                                    const char* fragmentBody);

}  // namespace gf::engine
