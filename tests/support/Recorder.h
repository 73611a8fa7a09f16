#pragma once
// A component that writes each hook it receives into a shared journal, to check hook order.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace test {

using Journal = std::vector<std::string>;

class Recorder : public engine::Component {
 public:
  Journal* journal = nullptr;
  std::string label;

  void onCreate() override { note("create"); }
  void onStart() override { note("start"); }
  void onUpdate() override { note("update"); }
  void onLateUpdate() override { note("late"); }
  void onDestroy() override { note("destroy"); }

  void note(const std::string& hook) {
    if (journal) journal->push_back(label + "." + hook);
  }
};

// Adds a Recorder to a new object. The journal and label are set before any hook can run only
// while the scene is loading; at run time the creation hook runs inside addComponent.
inline Recorder& addRecorder(engine::Scene& scene, Journal& journal, const std::string& label,
                             engine::GameObject* parent = nullptr) {
  auto& r = scene.createObject(label, parent).addComponent<Recorder>();
  r.journal = &journal;
  r.label = label;
  return r;
}

}  // namespace test
