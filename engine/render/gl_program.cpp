/*
 * Turns a vertex and a fragment shader body into a linked GL program, or into an error text with
 * the driver's log. Both bodies get the same version header, are compiled in turn, then linked;
 * the first step to fail ends the build and deletes the GL objects made so far. A GL context must
 * be current.
 */
#include "engine/render/gl_program.h"

#include <vector>

namespace gf::engine {

std::string GlShaderHeader() {
  if (epoxy_is_desktop_gl()) return "#version 330 core\n";
  // GLSL ES gives fragment shaders no default float precision, so plain floats there would not
  // compile without this.
  return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
}

namespace {

std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // The length counts the closing zero and is 0 without a log; one zeroed char at least keeps
  // data() a valid empty string.
  std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
  if (isProgram)
    glGetProgramInfoLog(object, length, nullptr, log.data());
  else
    glGetShaderInfoLog(object, length, nullptr, log.data());
  std::string text(log.data());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text;
}

GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    error = InfoLog(shader, false);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

RenderResult<GLuint> BuildGlProgram(const std::string& name, const char* vertexBody,
                                    const char* fragmentBody) {
  const std::string header = GlShaderHeader();
  std::string error;
  GLuint vs = Compile(GL_VERTEX_SHADER, header + vertexBody, error);
  if (!vs) return RenderResult<GLuint>::Fail("render: shader " + name + " (vertex): " + error);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, header + fragmentBody, error);
  if (!fs) {
    glDeleteShader(vs);
    return RenderResult<GLuint>::Fail("render: shader " + name + " (fragment): " + error);
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Still attached, the shaders are only flagged here and go with the program, so the caller frees
  // just one id.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    // Read before the delete, which takes the log with it.
    std::string log = InfoLog(program, true);
    glDeleteProgram(program);
    return RenderResult<GLuint>::Fail("render: shader " + name + " (link): " + log);
  }
  return RenderResult<GLuint>::Ok(program);
}

}  // namespace gf::engine
