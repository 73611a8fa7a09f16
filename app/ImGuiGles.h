#pragma once
// Draws Dear ImGui's frames with the renderer's OpenGL ES 3.0 context: the font atlas as a
// texture, the draw lists through one program and two stream buffers, clipped by scissor.
// Made, used and destroyed with the renderer's context current. It takes no input: the panels
// drawn with it only show.

#include <GLES3/gl3.h>

#include <memory>

#include "engine/render/GlResources.h"

struct ImDrawData;

namespace app {

class ImGuiGles {
 public:
  // Uploads the font atlas of the current ImGui context (built here if it is not yet).
  ImGuiGles();
  ~ImGuiGles();
  ImGuiGles(const ImGuiGles&) = delete;
  ImGuiGles& operator=(const ImGuiGles&) = delete;

  // Draws `data` into the bound framebuffer, `width` x `height` px, over what is there.
  void draw(const ImDrawData& data, int width, int height);

 private:
  engine::GlProgram program_;
  GLint projection_ = -1;
  GLint texture_ = -1;
  GLuint font_ = 0;
  GLuint array_ = 0;
  engine::StreamBuffer vertices_{GL_ARRAY_BUFFER};
  engine::StreamBuffer indices_{GL_ELEMENT_ARRAY_BUFFER};
};

}  // namespace app
