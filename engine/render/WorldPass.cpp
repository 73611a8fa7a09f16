#include "engine/render/WorldPass.h"

#include "engine/core/Transform.h"
#include "engine/render/FontTexture.h"
#include "engine/render/MeshProgram.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QuadProgram.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/TerrainPass.h"
#include "engine/render/TextMesh.h"

namespace engine {

WorldPass::WorldPass(MeshProgram& meshes, TerrainPass& terrains, QuadProgram& quads,
                     FontTexture& font, const RenderSettings& settings)
    : meshes_(meshes), terrains_(terrains), quads_(quads), font_(font), settings_(settings) {
  textArray_ = QuadProgram::vertexArray(textBuffer_.id());
}

WorldPass::~WorldPass() {
  glDeleteVertexArrays(1, &textArray_);
}

void WorldPass::prepare(const RenderFrame& frame) {
  textRuns_.clear();
  textVertices_.clear();
  if (frame.texts.empty()) return;
  const GlyphAtlas* atlas = font_.atlas();
  if (!atlas) return;
  for (const TextMesh* t : frame.texts) {
    if (t->text.empty() || !(t->characterSize > 0.0f)) continue;
    const auto first = static_cast<int>(textVertices_.size());
    atlas->layout(t->text, t->characterSize, textVertices_);
    textRuns_.push_back({t, first, static_cast<int>(textVertices_.size()) - first});
  }
  textBuffer_.upload(textVertices_.data(), textVertices_.size() * sizeof(QuadVertex));
}

void WorldPass::draw(const RenderFrame& frame, const CameraView& view) {
  drawOpaqueMeshes(frame, view);
  terrains_.draw(*view.camera, view.viewProjection, settings_, frame.number);
  drawText(view);
}

void WorldPass::drawOpaqueMeshes(const RenderFrame& frame, const CameraView& view) {
  meshes_.begin(view);
  for (const MeshRenderer* r : frame.meshes)
    if (r->color.a >= 1.0f && view.sees(r->gameObject())) meshes_.draw(*r, view, frame.number);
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
  glPolygonOffset(-1.0f, -1.0f);
  for (const TextRun& run : textRuns_) {
    if (!view.sees(run.text->gameObject())) continue;
    quads_.setTransform(view.viewProjection * run.text->transform().localToWorldMatrix());
    quads_.setColor(run.text->color);
    glDrawArrays(GL_TRIANGLES, run.first, run.count);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_BLEND);
}

}  // namespace engine
