#include "engine/scene/OperationDispatcher.h"

#include <cstring>
#include <typeinfo>

#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflection/LoadError.h"
#include "engine/reflection/ReadContext.h"

namespace engine {

namespace {

// The event's argument as data would write it.
Json argumentOf(const ClipEvent& event) {
  switch (event.argument) {
    case ClipEvent::Argument::String:
      return event.stringArgument;
    case ClipEvent::Argument::Float:
      return event.floatArgument;
    case ClipEvent::Argument::Int:
      return event.intArgument;
    case ClipEvent::Argument::None:
      break;
  }
  return nullptr;
}

}  // namespace

void OperationDispatcher::dispatch(Component& player, const AnimationClip& clip,
                                   const ClipEvent& event) {
  GameObject& object = player.gameObject();
  bool found = false;
  // By index: an operation may add components to the object (destruction waits for the end of
  // the frame, so none goes away meanwhile).
  for (size_t i = 0; i < object.components().size(); ++i) {
    Component& target = *object.components()[i];
    const ComponentType* type = typeRegistry().find(typeid(target));
    const OperationInfo* operation = type ? type->findOperation(event.function) : nullptr;
    if (!operation) continue;
    found = true;
    const Bound& bound = bind(*operation, event);
    if (!bound.call) {
      reportOnce(player, clip, event, bound.problem);
      continue;
    }
    // One guard per component: an operation that fails does not keep the event from the rest.
    callGuarded([&] { bound.call(target); });
  }
  if (!found) reportOnce(player, clip, event, "no component there has an operation of that name");
}

const OperationDispatcher::Bound& OperationDispatcher::bind(const OperationInfo& operation,
                                                            const ClipEvent& event) {
  // The key holds only what reaches the call: an operation without parameters makes one call
  // for every event, whatever argument it carries.
  using Argument = ClipEvent::Argument;
  const Argument argument = operation.arity == 0 ? Argument::None : event.argument;
  uint32_t floatBits = 0;
  if (argument == Argument::Float) std::memcpy(&floatBits, &event.floatArgument, sizeof floatBits);
  const CallKeyView key{
      &operation, argument,
      argument == Argument::String ? std::string_view(event.stringArgument) : std::string_view{},
      floatBits, argument == Argument::Int ? event.intArgument : 0};
  if (const auto it = calls_.find(key); it != calls_.end()) return it->second;

  Bound bound;
  if (operation.arity > 1) {
    bound.problem = operation.signature + " takes " + std::to_string(operation.arity) +
                    " arguments; an animation event gives at most one";
  } else if (operation.arity == 1 && argument == Argument::None) {
    bound.problem = operation.signature + " takes an argument, and the event gives none";
  } else {
    // Through the parameter's codec, as an argument written in data: the same conversions and
    // the same refusals.
    ReadContext context("animation event", nullptr, nullptr, nullptr);
    const Json arguments = operation.arity == 0 ? Json::array() : Json::array({argumentOf(event)});
    try {
      bound.call = operation.bind(arguments, context);
    } catch (const LoadError& e) {
      bound.problem = operation.signature + ": " + e.problem();
    } catch (const Error& e) {
      bound.problem = operation.signature + ": " + e.what();
    }
  }
  CallKey stored{key.operation, key.argument, std::string(key.text), key.number, key.integer};
  return calls_.emplace(std::move(stored), std::move(bound)).first->second;
}

void OperationDispatcher::reportOnce(const Component& player, const AnimationClip& clip,
                                     const ClipEvent& event, std::string_view problem) {
  const Handle object = player.gameObject().handle();
  const auto key =
      std::make_tuple(object.index, object.generation, std::string_view(event.function));
  if (reported_.find(key) != reported_.end()) return;
  reported_.emplace(object.index, object.generation, event.function);
  log().error("ArgumentError: animation event '{}' of clip '{}' on '{}': {}", event.function,
              clip.name(), player.gameObject().path(), problem);
}

}  // namespace engine
