#pragma once
// Where a piece of scene data is being read, and what it may refer to.
//
// Every value read from data goes through one ReadContext: it knows the file, the JSON pointer
// of the value being read (kept as a stack of steps) and the names of what is being set, so any
// refusal names the place. It also holds what values may name: the scene (references by
// object path), the asset database and the layer table. While a scene is built, references are
// deferred until every object exists; everywhere else they resolve at once.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AssetDatabase;
class GameObject;
class LayerTable;
class Scene;

class ReadContext {
 public:
  ReadContext(std::string file, Scene* scene, AssetDatabase* assets, const LayerTable* layers);

  const std::string& file() const { return file_; }
  // The JSON pointer of the value being read: "/objects/0/components/1/fields/speed".
  std::string place() const;
  // Throws LoadError with the file, the place and `problem`, prefixed by what is being set
  // ("PlayerController.basicSettings.walkSpeed: ...").
  [[noreturn]] void fail(const std::string& problem) const;

  // Scoped steps into the data: a key or index of the JSON pointer, and (optionally) a name
  // of what is set there.
  class Step {
   public:
    Step(ReadContext& context, std::string pointerStep, std::string subjectStep);
    ~Step();
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

   private:
    ReadContext& context_;
    bool subject_;
  };
  [[nodiscard]] Step at(std::string_view key, std::string_view subject = {});
  [[nodiscard]] Step at(size_t index, bool subjectIndex = false);
  // A new subject, replacing the current one for the scope ("Camera" on a new component).
  class Subject {
   public:
    Subject(ReadContext& context, std::string subject);
    ~Subject();
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

   private:
    ReadContext& context_;
    std::vector<std::string> saved_;
  };

  // Work that needs every object of the scene (references). Runs at once unless the context
  // is deferring; deferred work runs, in the order it was given, at runDeferred, with the
  // place it was given at.
  void defer(std::function<void(ReadContext&)> work);
  void setDeferring(bool deferring) { deferring_ = deferring; }
  void runDeferred();

  Scene& scene() const;
  AssetDatabase& assets() const;
  const LayerTable& layers() const;
  bool hasAssets() const { return assets_ != nullptr; }

  // While a template is copied, references to the template or below it resolve into the copy.
  struct CopyScope {
    std::string templatePath;
    GameObject* copyRoot = nullptr;
  };
  void setCopyScope(const CopyScope* scope) { copy_ = scope; }

  // The one object at "Root/Child/Name" (inactive objects too); fails when there is none or
  // the path names several.
  GameObject& resolveObject(std::string_view path);

 private:
  struct Deferred {
    std::vector<std::string> pointer;
    std::vector<std::string> subject;
    std::function<void(ReadContext&)> work;
  };

  std::string file_;
  Scene* scene_;
  AssetDatabase* assets_;
  const LayerTable* layers_;
  std::vector<std::string> pointer_;
  std::vector<std::string> subject_;
  std::vector<Deferred> deferred_;
  bool deferring_ = false;
  const CopyScope* copy_ = nullptr;
};

}  // namespace engine
