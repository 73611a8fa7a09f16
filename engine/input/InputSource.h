#pragma once
// Something that feeds input events just before the engine's input step: a script, the
// platform layer.

namespace engine {

class Input;
class Time;

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Queues this frame's events into `input`; `time` has already begun the frame.
  virtual void pump(Input& input, const Time& time) = 0;
};

}  // namespace engine
