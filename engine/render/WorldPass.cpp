/*
 * Draws the solid part of a camera's picture, then the sky and the world text over it. prepare
 * runs once per render and lays all texts into one vertex buffer; draw runs per camera and filters
 * meshes and text runs by what that camera sees. Since textRuns_ keeps plain pointers to the
 * frame's TextMesh objects, it is valid only for the render that prepare was given. Each step that
 * changes blending, depth or polygon offset state restores it before the next.
 */
#include "engine/render/WorldPass.h"

#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Transform.h"
#include "engine/render/FontTexture.h"
#include "engine/render/MeshProgram.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QuadProgram.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/TerrainPass.h"
#include "engine/render/TextMesh.h"
#include "engine/render/shaders/sky.frag.h"
#include "engine/render/shaders/sky.vert.h"

namespace engine {

WorldPass::WorldPass(MeshProgram& meshes, TerrainPass& terrains, QuadProgram& quads,
                     FontTexture& font)
    : meshes_(meshes),
      terrains_(terrains),
      quads_(quads),
      font_(font),
      skyProgram_("sky", shaders::kSkyVert, shaders::kSkyFrag),
      skyLighting_(skyProgram_) {
  // Made once from the buffer's id, so drawing relies on textBuffer_ keeping that id through its
  // later uploads.
  textArray_ = QuadProgram::vertexArray(textBuffer_.id());
  skyInverseViewProjection_ = skyProgram_.uniform("uInverseViewProjection");
  skySunCos_ = skyProgram_.uniform("uSunCos");
  // The sky's triangle comes from the vertex number alone, but GLES wants an array bound.
  glGenVertexArrays(1, &skyArray_);
}

WorldPass::~WorldPass() {
  glDeleteVertexArrays(1, &textArray_);
  glDeleteVertexArrays(1, &skyArray_);
}

void WorldPass::prepare(const RenderFrame& frame) {
  textRuns_.clear();
  textVertices_.clear();
  // The runs are cleared before these early returns, so drawText finds none instead of last
  // render's pointers.
  if (frame.texts.empty()) return;
  const GlyphAtlas* atlas = font_.atlas();
  if (!atlas) return;
  for (const TextMesh* t : frame.texts) {
    // Written as a negated comparison so that a NaN size is skipped along with zero and negative
    // ones.
    if (t->text.empty() || !(t->characterSize > 0.0f)) continue;
    // layout appends, so a run is the growth of the array: texts of 12 and 30 vertices give runs
    // {0, 12} and {12, 30}.
    const auto first = static_cast<int>(textVertices_.size());
    atlas->layout(t->text, t->characterSize, textVertices_);
    textRuns_.push_back({t, first, static_cast<int>(textVertices_.size()) - first});
  }
  textBuffer_.upload(textVertices_.data(), textVertices_.size() * sizeof(QuadVertex));
}

void WorldPass::draw(const RenderFrame& frame, const CameraView& view) {
  drawOpaqueMeshes(frame, view);
  drawSkinnedMeshes(frame, view);
  terrains_.draw(view, frame.light, frame.number);
  // The sky comes after everything solid, so it is shaded only where it shows, and before the
  // text, whose blended edges need the sky behind them already drawn.
  if (view.background && frame.light.sky) drawSky(frame, view);
  drawText(view);
}

void WorldPass::drawOpaqueMeshes(const RenderFrame& frame, const CameraView& view) {
  opaque_.clear();
  for (const MeshRenderer* r : frame.meshes)
    if (!r->translucent() && view.sees(r->gameObject()))
      opaque_.push_back({glm::distance(view.eye, r->transform().position()), r});
  if (opaque_.empty()) return;
  std::sort(opaque_.begin(), opaque_.end(),
            [](const Opaque& a, const Opaque& b) { return a.distance < b.distance; });
  meshes_.begin(frame, view);
  for (const Opaque& o : opaque_)
    meshes_.draw(*o.renderer, view, frame.number);
}

// Few (the player's body): in the order they come, after the static meshes.
void WorldPass::drawSkinnedMeshes(const RenderFrame& frame, const CameraView& view) {
  bool begun = false;
  for (const SkinnedMeshRenderer* s : frame.skinned) {
    if (!view.sees(s->gameObject())) continue;
    // Started at the first visible one, so a camera that sees none skips the setup.
    if (!begun) meshes_.beginSkinned(frame, view);
    begun = true;
    meshes_.drawSkinned(*s, view, frame.number);
  }
}

void WorldPass::drawSky(const RenderFrame& frame, const CameraView& view) {
  glUseProgram(skyProgram_.id());
  skyLighting_.set(frame.light, view.eye);
  glUniformMatrix4fv(skyInverseViewProjection_, 1, GL_FALSE,
                     glm::value_ptr(view.inverseViewProjection));
  glUniform1f(skySunCos_, frame.light.sunCos);
  glBindVertexArray(skyArray_);
  // At the far plane, where the depth was cleared to: only what nothing covers.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
  // GL_LESS would reject the sky, whose depth equals the cleared value; it is put back for the
  // draws that follow.
  glDepthFunc(GL_LESS);
}

void WorldPass::drawText(const CameraView& view) {
  if (textRuns_.empty()) return;
  quads_.begin(view.viewProjection);
  quads_.setFill(QuadProgram::kGlyphs);
  quads_.setShape(false);
  glBindTexture(GL_TEXTURE_2D, font_.texture());
  glBindVertexArray(textArray_);
  glEnable(GL_BLEND);
  // Signs sit on walls: pulled a little towards the viewer so the wall does not show through.
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Negative values bring the depth nearer: one part grows with the surface's slope, the other is
  // one smallest depth step.
  glPolygonOffset(-1.0f, -1.0f);
  for (const TextRun& run : textRuns_) {
    if (!view.sees(run.text->gameObject())) continue;
    // Vertices are in the object's own space, so its position, rotation and scale all apply to the
    // text here.
    quads_.setTransform(view.viewProjection * run.text->transform().localToWorldMatrix());
    quads_.setColor(run.text->color);
    glDrawArrays(GL_TRIANGLES, run.first, run.count);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_BLEND);
}

}  // namespace engine
