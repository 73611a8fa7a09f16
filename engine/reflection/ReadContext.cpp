/*
 * Tracks where in the scene data a read stands and resolves what that data refers to. Scoped Step
 * and Subject objects edit two stacks, the pointer and the subject, and fail joins both into the
 * LoadError it throws. Deferred work carries copies of the stacks, so a late failure still reports
 * the place where the reference was read. Object paths are matched name by name down the
 * hierarchy, from the scene's roots or from a copy's root.
 */
#include "engine/reflection/ReadContext.h"

#include "engine/assets/JsonText.h"
#include "engine/core/Scene.h"
#include "engine/reflection/LayerNames.h"
#include "engine/reflection/LoadError.h"

namespace engine {
namespace {

// Objects named by the names in `path` below `from` (or below the scene's roots when `from`
// is null), at most `limit` of them.
void collect(const Scene& scene, const GameObject* from, std::string_view path,
             std::vector<GameObject*>& out, size_t limit) {
  // Without a slash, name takes the whole path and the candidate is a result; "A/B" looks for "B"
  // below each "A", so same-named parents are all searched.
  const size_t slash = path.find('/');
  const std::string_view name = path.substr(0, slash);
  const std::string_view rest =
      slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  auto visit = [&](GameObject& candidate) {
    if (out.size() >= limit || candidate.name() != name) return;
    if (slash == std::string_view::npos)
      out.push_back(&candidate);
    else
      collect(scene, &candidate, rest, out, limit);
  };
  if (from) {
    for (const Transform* child : from->transform().children())
      visit(child->gameObject());
  } else {
    for (GameObject* root : scene.roots())
      visit(*root);
  }
}

}  // namespace

ReadContext::ReadContext(std::string file, Scene* scene, AssetDatabase* assets,
                         const LayerTable* layers)
    : file_(std::move(file)),
      scene_(scene),
      assets_(assets),
      layers_(layers ? layers : &projectLayers()) {}

std::string ReadContext::place() const {
  std::string p;
  for (const std::string& step : pointer_)
    p += "/" + step;
  return p;
}

void ReadContext::fail(const std::string& problem) const {
  std::string subject;
  for (const std::string& s : subject_)
    subject += s;
  throw LoadError(file_, place(), subject.empty() ? problem : subject + ": " + problem);
}

ReadContext::Step::Step(ReadContext& context, std::string pointerStep, std::string subjectStep)
    : context_(context), subject_(!subjectStep.empty()) {
  context_.pointer_.push_back(std::move(pointerStep));
  if (subject_) context_.subject_.push_back(std::move(subjectStep));
}

// Pops the last entry, whichever step pushed it, so steps must end in reverse order of creation.
ReadContext::Step::~Step() {
  context_.pointer_.pop_back();
  if (subject_) context_.subject_.pop_back();
}

// Only a subject that follows another gets a dot: "Door", then "size", then index 2 with
// subjectIndex reads "Door.size[2]".
ReadContext::Step ReadContext::at(std::string_view key, std::string_view subject) {
  return Step(*this, jsonPointerStep(key),
              subject.empty()
                  ? std::string{}
                  : (subject_.empty() ? std::string(subject) : "." + std::string(subject)));
}

ReadContext::Step ReadContext::at(size_t index, bool subjectIndex) {
  return Step(*this, std::to_string(index),
              subjectIndex ? "[" + std::to_string(index) + "]" : std::string{});
}

ReadContext::Subject::Subject(ReadContext& context, std::string subject)
    : context_(context), saved_(std::move(context.subject_)) {
  // A moved-from vector has unspecified contents, so it is cleared before reuse.
  context_.subject_.clear();
  if (!subject.empty()) context_.subject_.push_back(std::move(subject));
}

ReadContext::Subject::~Subject() {
  context_.subject_ = std::move(saved_);
}

void ReadContext::defer(std::function<void(ReadContext&)> work) {
  if (!deferring_) {
    work(*this);
    return;
  }
  deferred_.push_back({pointer_, subject_, std::move(work)});
}

void ReadContext::runDeferred() {
  const bool was = deferring_;
  // With deferring off, a reference deferred by running work resolves at once, unless that work
  // turns deferring on again.
  deferring_ = false;
  const auto pointer = pointer_;
  const auto subject = subject_;
  // Deferred work may defer more (an argument's reference inside a callback): walk by index.
  for (size_t i = 0; i < deferred_.size(); ++i) {
    pointer_ = deferred_[i].pointer;
    subject_ = deferred_[i].subject;
    // Moved out first, because an entry added during the call may reallocate deferred_ and
    // relocate the running function.
    auto work = std::move(deferred_[i].work);
    work(*this);
  }
  deferred_.clear();
  pointer_ = pointer;
  subject_ = subject;
  deferring_ = was;
}

Scene& ReadContext::scene() const {
  if (!scene_) fail("there is no scene to refer to here");
  return *scene_;
}

AssetDatabase& ReadContext::assets() const {
  if (!assets_) fail("assets cannot be named here: no asset folder is open");
  return *assets_;
}

const LayerTable& ReadContext::layers() const {
  return *layers_;
}

GameObject& ReadContext::resolveObject(std::string_view path) {
  if (path.empty()) fail("an object reference needs a path (\"Root/Child\")");
  if (path.front() == '/' || path.back() == '/' || path.find("//") != std::string_view::npos)
    fail("'" + std::string(path) + "' is not an object path: names are separated by one '/'");
  const Scene& s = scene();
  std::vector<GameObject*> found;
  const std::string where = copy_ ? copy_->templatePath : std::string{};
  if (copy_ && path == where) return *copy_->copyRoot;
  // The slash check keeps whole names apart: with template "Root/Box", "Root/Box/Lid" searches the
  // copy for "Lid", while "Root/Box2" searches the scene.
  if (copy_ && path.size() > where.size() && path.substr(0, where.size()) == where &&
      path[where.size()] == '/')
    collect(s, copy_->copyRoot, path.substr(where.size() + 1), found, 2);
  else
    collect(s, nullptr, path, found, 2);
  // The limit of 2 given to collect is enough to tell none, one and several apart.
  if (found.empty()) fail("no object at path '" + std::string(path) + "'");
  if (found.size() > 1)
    fail("path '" + std::string(path) +
         "' names more than one object; a reference needs a path that names one");
  return *found.front();
}

}  // namespace engine
