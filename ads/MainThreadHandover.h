#pragma once
// The ads SDK calls its completions and event handlers on its own thread, while the managers'
// state belongs to the main thread. So every handler a manager gives the SDK only hands the
// call over: it posts it to the engine's main-thread queue, where it runs at frame step 3, and
// only while the manager still exists and, for an ad's own events, while that ad has not been
// destroyed. An ad-object field is then never read and replaced at once, and an event of an ad
// released meanwhile touches nothing.

#include <memory>
#include <type_traits>

#include "engine/core/Ref.h"
#include "engine/loop/Engine.h"

// A handler for the SDK that runs `handler(manager, args...)` on the main thread.
template <class Manager, class Handler>
auto onMainThread(Manager& manager, Handler handler) {
  return [queue = &engine::currentEngine().mainThread(), target = engine::Ref<Manager>(manager),
          handler](auto&&... args) {
    queue->post([target, handler, ... values = std::decay_t<decltype(args)>(args)] {
      if (Manager* m = target.get()) handler(*m, values...);
    });
  };
}

// The same for the events of one ad: nothing runs once the ad has been destroyed. The ad is
// held weakly, since its handlers live inside it.
template <class Manager, class Ad, class Handler>
auto onMainThread(Manager& manager, const std::shared_ptr<Ad>& ad, Handler handler) {
  return onMainThread(
      manager, [weak = std::weak_ptr<Ad>(ad), handler](Manager& m, const auto&... values) {
        if (const std::shared_ptr<Ad> live = weak.lock(); live && !live->destroyed())
          handler(m, values...);
      });
}
