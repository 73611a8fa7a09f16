/*
 * Draws what must blend over a finished opaque picture: sorted see-through meshes, then instanced
 * particle quads. prepare runs once per render and packs the particles of all systems into one
 * buffer, noting in particleRuns_ where each system's share begins; draw then runs per camera and
 * picks the runs that camera sees. The runs hold plain pointers to the frame's systems, so prepare
 * must come before the draws of each render. Both halves switch blending on and depth writes off,
 * and put both back.
 */
#include "engine/render/TranslucentPass.h"

#include <algorithm>
#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Transform.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshProgram.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/shaders/particle.frag.h"
#include "engine/render/shaders/particle.vert.h"

namespace engine {

// The particle pool goes to GL as it is, one instance per particle.
static_assert(offsetof(Particle, lifetime) == offsetof(Particle, age) + sizeof(float) &&
                  offsetof(Particle, size) == offsetof(Particle, lifetime) + sizeof(float),
              "age, lifetime and size are read as one vec3");
static_assert(sizeof(Rgba) == 4 * sizeof(float), "a colour is read as a vec4");

TranslucentPass::TranslucentPass(MeshProgram& meshes)
    : meshes_(meshes),
      particleProgram_("particle", shaders::kParticleVert, shaders::kParticleFrag),
      particleLighting_(particleProgram_) {
  const GlProgram& p = particleProgram_;
  // In the order the struct declares its members: viewProjection, model, right, up.
  particleUniforms_ = {p.uniform("uViewProjection"), p.uniform("uModel"), p.uniform("uRight"),
                       p.uniform("uUp")};
  // The quad's corners per vertex, the rest per instance (pointed at per draw).
  const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  glGenVertexArrays(1, &particleArray_);
  glBindVertexArray(particleArray_);
  glGenBuffers(1, &cornerBuffer_);
  glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // The vertex array remembers the buffer bound to GL_ARRAY_BUFFER at this call, so cornerBuffer_
  // must still be bound here.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  // A divisor of 1 moves these on once per particle, so all four corners of a quad read the same
  // particle. The enabling and divisors are kept in the vertex array; only the pointers change in
  // drawParticles.
  for (GLuint attribute : {1u, 2u, 3u}) {
    glEnableVertexAttribArray(attribute);
    glVertexAttribDivisor(attribute, 1);
  }
  glBindVertexArray(0);
}

TranslucentPass::~TranslucentPass() {
  glDeleteVertexArrays(1, &particleArray_);
  glDeleteBuffers(1, &cornerBuffer_);
}

void TranslucentPass::prepare(const RenderFrame& frame) {
  particleRuns_.clear();
  int total = 0;
  // Systems of 100 and 40 particles give runs starting at 0 and 100 and a total of 140. The starts
  // count particles, not bytes.
  for (const ParticleSystem* system : frame.particles) {
    particleRuns_.push_back({system, total, system->particleCount()});
    total += system->particleCount();
  }
  if (particleRuns_.empty()) return;
  // Every camera draws from this one upload.
  particleBuffer_.reserve(static_cast<size_t>(total) * sizeof(Particle));
  for (const ParticleRun& run : particleRuns_)
    particleBuffer_.write(static_cast<size_t>(run.first) * sizeof(Particle),
                          run.system->particles().data(),
                          static_cast<size_t>(run.count) * sizeof(Particle));
}

void TranslucentPass::draw(const RenderFrame& frame, const CameraView& view) {
  drawMeshes(frame, view);
  drawParticles(frame, view);
}

void TranslucentPass::drawMeshes(const RenderFrame& frame, const CameraView& view) {
  translucent_.clear();
  for (const MeshRenderer* r : frame.meshes)
    if (r->translucent() && view.sees(r->gameObject()))
      translucent_.push_back({glm::distance(view.eye, r->transform().position()), r});
  if (translucent_.empty()) return;
  // Blending depends on order, so what lies behind must be drawn first. The order is by whole
  // object, from the eye to its position, not by triangle.
  std::sort(translucent_.begin(), translucent_.end(),
            [](const Translucent& a, const Translucent& b) { return a.distance > b.distance; });
  meshes_.begin(frame, view);
  glEnable(GL_BLEND);
  // See-through surfaces must not hide each other or the particles drawn later through the depth
  // buffer. The mask is put back below because it also governs glClear: left off, a later clear of
  // the depth would do nothing.
  glDepthMask(GL_FALSE);
  for (const Translucent& t : translucent_)
    meshes_.draw(*t.renderer, view, frame.number);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void TranslucentPass::drawParticles(const RenderFrame& frame, const CameraView& view) {
  if (particleRuns_.empty()) return;
  const auto& u = particleUniforms_;
  glUseProgram(particleProgram_.id());
  particleLighting_.set(frame.light, view.eye);
  glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
  // Every sprite is spanned by the camera's own right and up axes, so one pair of uniforms turns
  // them all to face it.
  const Transform& eye = view.camera->transform();
  const Vec3 right = eye.right(), up = eye.up();
  glUniform3fv(u.right, 1, glm::value_ptr(right));
  glUniform3fv(u.up, 1, glm::value_ptr(up));
  glBindVertexArray(particleArray_);
  // Must be bound before the attribute pointers in the loop are set, since each pointer takes its
  // buffer from this binding.
  glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_.id());
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  for (const ParticleRun& run : particleRuns_) {
    const ParticleSystem& system = *run.system;
    if (!view.sees(system.gameObject())) continue;
    // Particles simulated in local space follow their object's transform; the others already hold
    // world positions and get the identity.
    const Mat4 model = system.simulationSpace == ParticleSpace::Local
                           ? system.transform().localToWorldMatrix()
                           : Mat4(1.0f);
    glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(model));
    // No base instance in GLES 3.0: the per-instance attributes start at the run instead.
    const size_t base = static_cast<size_t>(run.first) * sizeof(Particle);
    const auto at = [base](size_t member) { return reinterpret_cast<const void*>(base + member); };
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Particle),
                          at(offsetof(Particle, position)));
    // Starts at age and reads on through lifetime and size, which the assertion at the top keeps
    // adjacent.
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(Particle), at(offsetof(Particle, age)));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Particle),
                          at(offsetof(Particle, color)));
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, run.count);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace engine
