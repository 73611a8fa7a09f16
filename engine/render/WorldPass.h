#pragma once
// The first pass of a camera: the opaque mesh renderers, lit, nearest first (so that hidden
// surfaces cost little), then the skinned meshes (drawn opaque whatever their alpha), then the
// terrains (TerrainPass.h), then, for the lowest camera of a
// scene with a Sky, the sky in what nothing covers, then world text (TextMesh), unlit and
// depth-tested, pulled a little towards the viewer so a sign on a wall shows. Needs the
// renderer's GL context current.

#include <vector>

#include "engine/render/GlResources.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/Lighting.h"

namespace engine {

class FontTexture;
class MeshProgram;
class MeshRenderer;
class QuadProgram;
class TerrainPass;
class TextMesh;
struct CameraView;
struct RenderFrame;

class WorldPass {
 public:
  WorldPass(MeshProgram& meshes, TerrainPass& terrains, QuadProgram& quads, FontTexture& font);
  ~WorldPass();
  WorldPass(const WorldPass&) = delete;
  WorldPass& operator=(const WorldPass&) = delete;

  // Once a render, before the cameras: lays out and uploads the frame's world text.
  void prepare(const RenderFrame& frame);
  void draw(const RenderFrame& frame, const CameraView& view);

 private:
  struct Opaque {
    float distance;
    const MeshRenderer* renderer;
  };
  // The vertices of one TextMesh in the frame's upload.
  struct TextRun {
    const TextMesh* text;
    int first, count;
  };

  void drawOpaqueMeshes(const RenderFrame& frame, const CameraView& view);
  void drawSkinnedMeshes(const RenderFrame& frame, const CameraView& view);
  void drawSky(const RenderFrame& frame, const CameraView& view);
  void drawText(const CameraView& view);

  MeshProgram& meshes_;
  TerrainPass& terrains_;
  QuadProgram& quads_;
  FontTexture& font_;
  GlProgram skyProgram_;
  LightingUniforms skyLighting_;
  GLint skyInverseViewProjection_ = -1, skySunCos_ = -1;
  GLuint skyArray_ = 0;
  StreamBuffer textBuffer_;
  GLuint textArray_ = 0;
  // Refilled every render; they only grow.
  std::vector<Opaque> opaque_;
  std::vector<TextRun> textRuns_;
  std::vector<QuadVertex> textVertices_;
};

}  // namespace engine
