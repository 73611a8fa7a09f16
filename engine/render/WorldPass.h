#pragma once
// The first pass of a camera: the opaque mesh renderers, lit, then the terrains
// (TerrainPass.h), then world text (TextMesh), unlit and depth-tested, pulled a little towards
// the viewer so a sign on a wall shows. Needs the renderer's GL context current.

#include <vector>

#include "engine/render/GlResources.h"
#include "engine/render/GlyphAtlas.h"

namespace engine {

class FontTexture;
class MeshProgram;
class QuadProgram;
class TerrainPass;
class TextMesh;
struct CameraView;
struct RenderFrame;
struct RenderSettings;

class WorldPass {
 public:
  WorldPass(MeshProgram& meshes, TerrainPass& terrains, QuadProgram& quads, FontTexture& font,
            const RenderSettings& settings);
  ~WorldPass();
  WorldPass(const WorldPass&) = delete;
  WorldPass& operator=(const WorldPass&) = delete;

  // Once a render, before the cameras: lays out and uploads the frame's world text.
  void prepare(const RenderFrame& frame);
  void draw(const RenderFrame& frame, const CameraView& view);

 private:
  // The vertices of one TextMesh in the frame's upload.
  struct TextRun {
    const TextMesh* text;
    int first, count;
  };

  void drawOpaqueMeshes(const RenderFrame& frame, const CameraView& view);
  void drawText(const CameraView& view);

  MeshProgram& meshes_;
  TerrainPass& terrains_;
  QuadProgram& quads_;
  FontTexture& font_;
  const RenderSettings& settings_;
  StreamBuffer textBuffer_;
  GLuint textArray_ = 0;
  // Refilled every render; they only grow.
  std::vector<TextRun> textRuns_;
  std::vector<QuadVertex> textVertices_;
};

}  // namespace engine
