#pragma once
// Paths to values and operations of a live scene, for watches and scripts.
//
//   Player.position                         an object's own value (see ObjectValue)
//   Player/CameraHolder.localEulerAngles
//   Player:PlayerController.movementSpeed   a registered field of a component
//   Player:PlayerController.basicSettings.walkSpeed      into a settings group
//   Relay:AnimationEvent.AnimationEvents[0].EventCallName  (or .0.) into a list
//   Player:Health.enabled                   the component's enabled flag
//   Player:Health.ApplyDamage               an operation (OperationPath)
//   Player:PlayerController.IsGrounded      a reading: an operation's result, read only
//
// The object path runs up to ':' (a component follows) or, without ':', up to the '.' after
// the longest prefix that names an object, so object names may contain dots.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/reflection/Registration.h"

namespace engine {

class Scene;

class ValuePath {
 public:
  // Checked against the scene now: the object, the component and every field must exist.
  // ArgumentError saying what is missing.
  static ValuePath parse(std::string_view text, Scene& scene);

  const std::string& text() const { return text_; }
  // The value now; null once the object or component is destroyed or a list index is past the
  // end of its list.
  Json read(const WriteContext& ctx) const;
  // Sets the value through the field's codec (the same checks as scene data, except that
  // run-time state may be set). Refusals through ctx; ArgumentError when the target is gone.
  void write(const Json& value, ReadContext& ctx) const;
  // Refuses a value that write would refuse, touching nothing.
  void check(const Json& value, ReadContext& ctx) const;

 private:
  enum class ObjectValue {
    None,
    Position,
    LocalPosition,
    EulerAngles,
    LocalEulerAngles,
    LocalScale,
    LossyScale,
    Active,
    ActiveInHierarchy,
    Layer,
    Tag,
    Name,
  };
  struct Step {
    const FieldInfo* field = nullptr;  // a field, or (null) a list index
    size_t index = 0;
  };

  // The value's address and codec now; null when the target or element is gone.
  void* locate(const ValueCodec*& codec, const FieldOptions*& options) const;
  GameObject& liveObject() const;

  std::string text_;
  Ref<GameObject> object_;
  ObjectValue objectValue_ = ObjectValue::None;
  const ComponentType* type_ = nullptr;
  Ref<Component> component_;
  bool enabledFlag_ = false;
  const ReadingInfo* reading_ = nullptr;
  std::vector<Step> steps_;
};

// "Object/Path:Type.Operation": a registered operation of a component of the scene.
class OperationPath {
 public:
  static OperationPath parse(std::string_view text, Scene& scene);
  const std::string& text() const { return text_; }
  const OperationInfo& operation() const { return *operation_; }
  // The component to call; NullReferenceError once it is destroyed.
  Component& target() const { return *component_; }

 private:
  std::string text_;
  Ref<Component> component_;
  const OperationInfo* operation_ = nullptr;
};

}  // namespace engine
