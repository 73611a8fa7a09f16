/*
 * Renders ImGui's draw lists with OpenGL ES. The constructor prepares what stays the same between
 * frames: the program, the font texture and a vertex array describing ImDrawVert. Each draw then
 * sets the blend and depth state, uploads one list at a time and issues its commands under their
 * own scissor rectangles. Textures travel as ImTextureID values that hold GL texture names,
 * written by the constructor and cast back in draw.
 */
#include "app/ImGuiGles.h"

#include <imgui.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace app {
namespace {

// The layout locations 0, 1 and 2 must match the attribute indices set in the constructor. The
// string opens directly with #version, which GLSL ES requires at the very start.
const char* const kVertex = R"(#version 300 es
uniform mat4 uProjection;
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

const char* const kFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
out vec4 outColor;
void main() {
  outColor = vColor * texture(uTexture, vUv);
}
)";

}  // namespace

// Needs a current ImGui context as well as a current GL one, because the font atlas is read
// through ImGui::GetIO.
ImGuiGles::ImGuiGles() : program_("ImGui", kVertex, kFragment) {
  projection_ = program_.uniform("uProjection");
  texture_ = program_.uniform("uTexture");

  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  // The pixels belong to the atlas, so the upload must come before ClearTexData.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  glGenTextures(1, &font_);
  glBindTexture(GL_TEXTURE_2D, font_);
  // Only level 0 is uploaded. GL's default minifying filter expects mipmaps and would leave the
  // texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(font_)));
  // The pixels live on in the texture only.
  io.Fonts->ClearTexData();

  glGenVertexArrays(1, &array_);
  glBindVertexArray(array_);
  // Each attribute pointer below records the buffer bound to GL_ARRAY_BUFFER at its call, so the
  // vertex buffer is set up ahead of them.
  vertices_.reserve(sizeof(ImDrawVert) * 1024);
  const auto stride = static_cast<GLsizei>(sizeof(ImDrawVert));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(ImDrawVert, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(ImDrawVert, uv)));
  glEnableVertexAttribArray(2);
  // Colours are four bytes, normalized so that 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);
}

ImGuiGles::~ImGuiGles() {
  glDeleteVertexArrays(1, &array_);
  glDeleteTextures(1, &font_);
}

void ImGuiGles::draw(const ImDrawData& data, int width, int height) {
  // Returns before any GL state is touched, and keeps the divisions by width and height below from
  // meeting zero.
  if (width <= 0 || height <= 0 || data.TotalVtxCount == 0) return;
  // Blending stays on, and culling and depth testing stay off, after draw returns; a later pass
  // has to set what it needs.
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // The picture's alpha stays opaque under the panels, as the canvas keeps it.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_SCISSOR_TEST);
  glViewport(0, 0, width, height);

  // Top left is (0, 0), y down, as ImGui lays out.
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // Stored by columns. At 1280 x 720, the point (640, 0) maps to (0, 1), the middle of the top
  // edge, and y = 720 maps to -1.
  const float projection[16] = {2.0f / w, 0, 0, 0, 0, -2.0f / h, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
  glUseProgram(program_.id());
  glUniformMatrix4fv(projection_, 1, GL_FALSE, projection);
  glUniform1i(texture_, 0);
  glActiveTexture(GL_TEXTURE0);
  // Bound before the uploads because the element buffer binding is part of the vertex array's
  // state.
  glBindVertexArray(array_);

  const ImVec2 origin = data.DisplayPos;
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    vertices_.upload(list.VtxBuffer.Data,
                     static_cast<size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert));
    indices_.upload(list.IdxBuffer.Data,
                    static_cast<size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      // User callbacks are skipped, not called.
      if (cmd.UserCallback || cmd.ElemCount == 0) continue;
      const float x0 = std::max(cmd.ClipRect.x - origin.x, 0.0f);
      const float y0 = std::max(cmd.ClipRect.y - origin.y, 0.0f);
      const float x1 = std::min(cmd.ClipRect.z - origin.x, w);
      const float y1 = std::min(cmd.ClipRect.w - origin.y, h);
      // An empty rectangle shows nothing, and GL rejects negative scissor sizes. For height 720, a
      // clip from y 100 to 300 becomes a scissor at row 420, 200 rows high.
      if (x1 <= x0 || y1 <= y0) continue;
      // GL's scissor counts rows from the bottom.
      glScissor(static_cast<GLint>(x0), static_cast<GLint>(h - y1), static_cast<GLsizei>(x1 - x0),
                static_cast<GLsizei>(y1 - y0));
      glBindTexture(GL_TEXTURE_2D,
                    static_cast<GLuint>(reinterpret_cast<uintptr_t>(cmd.GetTexID())));
      // The offset is in bytes: with 2-byte indices, an IdxOffset of 300 starts at byte 600.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                     sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(cmd.IdxOffset * sizeof(ImDrawIdx)));
    }
  }
  glBindVertexArray(0);
  // A scissor or a closed depth mask left behind would also limit the next glClear.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
}

}  // namespace app
