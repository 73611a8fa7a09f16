/*
 * Hands each report to the observers of one shared list, in the order they were added and inside
 * the reporting call. The list holds plain pointers, so an observer must be removed before it is
 * destroyed.
 */
#include "engine/audio/SoundReports.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/loop/Engine.h"

namespace engine {

namespace {
std::vector<SoundObserver*>& observers() {
  static std::vector<SoundObserver*> list;
  return list;
}
}  // namespace

void addSoundObserver(SoundObserver& observer) {
  observers().push_back(&observer);
}

void removeSoundObserver(SoundObserver& observer) {
  // Erases every entry for this observer, even if it was added twice; an unknown one changes
  // nothing.
  std::erase(observers(), &observer);
}

void reportSound(const SoundReport& report) {
  // By index: an observer may remove itself.
  for (size_t i = 0; i < observers().size(); ++i)
    observers()[i]->soundStarted(report);
}

void SoundRecorder::soundStarted(const SoundReport& report) {
  Engine* engine = Engine::current();
  // The report holds references, so names are copied out; the frame is 0 without an engine.
  entries_.push_back({report.source.gameObject().path(), report.clip.name(), report.volume,
                      report.oneShot, report.loop, engine ? engine->time().frameCount() : 0});
}

}  // namespace engine
