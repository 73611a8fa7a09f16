#pragma once
// What subsystems report to the headless runner's trace.
//
// The audio layer calls traceSoundStarted whenever a source starts a sound (a one-shot or a
// play); the runner lists that frame's sounds in its trace line. With no run tracing, a report
// costs one pointer test and allocates nothing.

#include <string_view>

namespace engine {

class TraceListener {
 public:
  virtual ~TraceListener() = default;
  // `source`: the object path of the playing source; `clip`: the clip's asset path; `volume`
  // 0..1 as played.
  virtual void soundStarted(std::string_view source, std::string_view clip, float volume) = 0;
};

// The runner installs itself for the length of a run (null to remove). Main thread only.
void setTraceListener(TraceListener* listener);

void traceSoundStarted(std::string_view source, std::string_view clip, float volume);

}  // namespace engine
