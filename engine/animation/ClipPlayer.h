#pragma once
// A clip animation player: plays named clips on the transforms under its object, with
// cross-fades between them. The camera and arms bob clips play through it.
//
// Each clip has its own play state: time, speed, wrap mode and weight. Playing clips are
// mixed by weight (above a total of 1 they are averaged; below it the rest pose makes up the
// remainder, so a clip fading in from silence rises from the rest pose). A cross-fade moves
// the target's weight to 1 and every other clip's to 0 over the fade time; a clip whose weight
// reaches 0 stops, and its time goes back to the start.
//
// Unknown clip names write one error line per name and player and change nothing. A disabled
// player, or one on an inactive object, neither advances nor writes.

#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/PoseBinding.h"
#include "engine/core/Component.h"

namespace engine {

class AnimationEventQueue;

enum class WrapMode : uint8_t {
  Once,  // stops at the end of the clip, holding its last pose
  Loop,  // starts again from the beginning
};

class ClipPlayer : public Component {
 public:
  // --- Designer fields ---
  // The clips it can play, by their names; entries added later are taken up when the player
  // is next used.
  std::vector<AnimationClipPtr> clips;
  AnimationClipPtr clip;           // the default clip (also playable by name)
  bool playAutomatically = true;   // plays `clip` on creation
  float defaultFadeLength = 0.3f;  // s, for crossFade without a fade time

  // --- Playing ---
  // Plays `name` at full weight at once and stops every other clip. A clip already playing
  // goes on from where it is.
  void play(std::string_view name);
  // Fades `name` in and every other clip out over `fadeLength` seconds. A clip that is not
  // playing starts from its beginning; one that is (even fading out) goes on from where it is,
  // so asking for the same cross-fade in every frame neither restarts the clip nor the fade.
  void crossFade(std::string_view name, float fadeLength = -1.0f);
  void stop();  // every clip; the transforms stay where they are
  void stop(std::string_view name);
  bool isPlaying() const;  // any clip
  bool isPlaying(std::string_view name) const;

  // --- Per-clip settings ---
  // A clip's wrap mode starts from the clip's own loop flag; setWrapMode(mode) sets it for
  // every clip, and for clips added later.
  WrapMode wrapMode() const { return wrapMode_; }
  void setWrapMode(WrapMode mode);
  void setWrapMode(std::string_view name, WrapMode mode);
  // Playback speed: 2 plays the clip in half its length; negative plays it backwards.
  void setSpeed(std::string_view name, float speed);
  float speed(std::string_view name) const;  // 0 for an unknown clip
  float time(std::string_view name) const;   // s into the clip
  void setTime(std::string_view name, float seconds);
  float weight(std::string_view name) const;
  // Adds a clip under `name` (its own name when empty); replaces one of the same name.
  void addClip(AnimationClipPtr clip, std::string name = {});
  int clipCount() const;

  // --- Called by the engine and the animation system ---
  void onCreate() override;
  void evaluate(float deltaTime, AnimationEventQueue& events);
  bool created() const { return created_; }

 private:
  struct ClipState {
    std::string name;
    AnimationClipPtr clip;
    int slot = -1;  // in pose_
    WrapMode wrap = WrapMode::Once;
    float speed = 1.0f;
    bool playing = false;
    double time = 0.0;  // s
    float weight = 0.0f;
    float targetWeight = 0.0f;
    float fadeSpeed = 0.0f;  // weight per second towards targetWeight; 0 is at once
  };

  void ensureStates();
  void addState(AnimationClipPtr clip, std::string name);
  ClipState* find(std::string_view name, const char* operation);
  const ClipState* find(std::string_view name, const char* operation) const;
  void reportOnce(const std::string& key, const std::string& message) const;
  static void start(ClipState& s);
  static void halt(ClipState& s);

  bool created_ = false;
  WrapMode wrapMode_ = WrapMode::Once;
  bool wrapModeSet_ = false;
  // The designer list as last taken up, to notice entries added to it.
  std::vector<const AnimationClip*> takenUp_;
  const AnimationClip* takenUpDefault_ = nullptr;
  std::vector<ClipState> states_;
  PoseBinding pose_;
  std::vector<std::string> missingPaths_;
  mutable std::vector<std::string> reported_;
};

}  // namespace engine
