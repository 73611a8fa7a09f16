// Health beside the player controller: damage with its sound, death at 0.9, the clamp to the
// maximum, low-health mode with the player's speeds, regeneration after damage, heals, instant
// death, and the readout.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundReports.h"
#include "engine/ui/Label.h"
#include "feedback/HealthManager.h"
#include "support/PlayerFixture.h"

namespace {

using Umbral::Player::HealthManager;
// 1/64 is exact in binary, so turning seconds into frames by division is exact as well: 3 / kDt is
// 192.
constexpr float kDt = 1.0f / 64;

std::shared_ptr<const engine::AudioClip> tone(std::string name) {
  return std::make_shared<engine::AudioClip>(std::move(name), 1, 8000,
                                             std::vector<int16_t>(800, 900));
}

class Health : public test::Player {
 protected:
  engine::SoundRecorder sounds;
  engine::ScopedSoundObserver observing{sounds};
  HealthManager* health = nullptr;

  // Returns the component before any frame has run, so a test can set a starting Health that the
  // first update then sees. Passing false leaves out the AudioSource.
  HealthManager& spawnWithHealth(bool source = true) {
    spawn({0, 0.02f, 0});
    if (source) player->gameObject().addComponent<engine::AudioSource>();
    health = &player->gameObject().addComponent<HealthManager>();
    health->DamageSounds = {tone("hurt0"), tone("hurt1"), tone("hurt2")};
    return *health;
  }
  // Needs spawnWithHealth() first, as health is null until then. The wait is in seconds and the
  // speed in health per second.
  void regenerating(float wait, float speed) {
    health->regeneration = true;
    health->timeWaitAfterDamage = wait;
    health->regenerationSpeed = speed;
  }
};

TEST_F(Health, DiesAtNineTenthsOrLessAtTheNextUpdate) {
  struct Case {
    float start;  // less a damage of 1
    // 1.95 leaves 0.95 and survives, 1.9 leaves 0.9 and dies on the limit itself, and 1.5 leaves
    // 0.5.
    bool dies;
  } cases[] = {{1.95f, false}, {1.9f, true}, {1.5f, true}};
  for (Case c : cases) {
    reset();
    spawnWithHealth().Health = c.start;
    frames(1);
    health->ApplyDamage(1);
    EXPECT_TRUE(health->IsAlive()) << "alive until the update, while above 0";
    EXPECT_FALSE(health->isDead);
    frames(1);
    EXPECT_EQ(health->isDead, c.dies) << c.start - 1;
    // Death also sets the remaining health to exactly 0, so a player who dies with 0.9 left does
    // not keep it.
    EXPECT_EQ(health->Health == 0, c.dies);
  }
}

TEST_F(Health, TheDeadTakeNoDamageNoHealAndNoSound) {
  spawnWithHealth();
  health->stopPlayerOnDeath = true;
  frames(1);
  health->ApplyDamage(200);
  frames(1);
  ASSERT_TRUE(health->isDead);
  EXPECT_FALSE(player->isControllable) << "the game's own: the player stops";
  // Drops the sound of the fatal hit, so the empty record below speaks only for what happens after
  // death.
  sounds.clear();
  health->ApplyDamage(10);
  health->ApplyHeal(50);
  frames(2);
  EXPECT_TRUE(sounds.entries().empty());
  EXPECT_EQ(health->Health, 0);
  EXPECT_TRUE(health->isDead) << "dead is final";
}

TEST_F(Health, LowHealthSlowsThePlayerAndLeavingItRestoresTheSpeedsExactly) {
  spawnWithHealth();
  health->lowHealthSettings = true;
  health->lowWalkSpeed = 1.5f;
  health->lowRunSpeed = 2.5f;
  // 3.25 is exact in binary and differs from the usual 3, so the exact comparison below tells this
  // speed restored from a default put back.
  player->basicSettings.walkSpeed = 3.25f;  // speeds the scene gave
  frames(1);
  health->ApplyDamage(90);
  EXPECT_FLOAT_EQ(health->Health, 10);
  EXPECT_FLOAT_EQ(player->basicSettings.walkSpeed, 1.5f) << "at once";
  EXPECT_FLOAT_EQ(player->basicSettings.runSpeed, 2.5f);
  // Entering low health acts inside ApplyDamage, but leaving it waits for an update. The slow
  // speed must therefore outlast the heal by one frame.
  health->ApplyHeal(20);
  EXPECT_FLOAT_EQ(health->Health, 30);
  EXPECT_FLOAT_EQ(player->basicSettings.walkSpeed, 1.5f) << "until the next update";
  frames(1);
  EXPECT_EQ(player->basicSettings.walkSpeed, 3.25f);
  EXPECT_EQ(player->basicSettings.runSpeed, 7.0f);
  // Without lowHealthSettings the mode still switches, the speeds stay.
  health->lowHealthSettings = false;
  // 30 - 25 = 5 is low health again, now with the speed change switched off.
  health->ApplyDamage(25);
  EXPECT_FLOAT_EQ(player->basicSettings.walkSpeed, 3.25f);
}

TEST_F(Health, RegenerationWaitsThenRisesToExactlyItsCap) {
  spawnWithHealth();
  regenerating(3, 5);
  frames(1);
  health->ApplyDamage(20);
  // 191 frames, one short of the 3 s wait.
  frames(static_cast<int>(3 / kDt) - 1);
  EXPECT_FLOAT_EQ(health->Health, 80) << "waiting 3 s";
  frames(2);
  EXPECT_GT(health->Health, 80);
  // Up to two frames of rise may already have happened, about 0.16 health, which the tolerance of
  // 0.2 covers.
  frames(64);
  EXPECT_NEAR(health->Health, 85, 0.2f) << "5 a second";
  // The 20 lost points need 256 frames at 5 a second. With the 64 above this makes 264, leaving a
  // small margin.
  frames(64 * 3 + 8);
  EXPECT_EQ(health->Health, 100) << "about 4 s after the wait: exactly the cap";
  frames(64);
  EXPECT_EQ(health->Health, 100);
}

TEST_F(Health, AboveTheCapRegenerationLowersHealthToIt) {
  spawnWithHealth().Health = 150;
  regenerating(3, 5);
  frames(1);
  health->ApplyDamage(10);
  // Just two frames past the wait. At 5 a second the way from 140 down to 100 would take 8 s, so
  // health above the cap must drop to it in one go.
  frames(static_cast<int>(3 / kDt) + 2);
  EXPECT_EQ(health->Health, 100);
}

TEST_F(Health, FurtherDamageRestartsTheWaitAndLowDamageStopsIt) {
  spawnWithHealth();
  regenerating(1, 10);
  frames(1);
  health->ApplyDamage(20);
  frames(48);
  health->ApplyDamage(10);  // a fresh wait
  // 96 frames after the first hit but only 48 after the second. Had the 64-frame wait not
  // restarted, health would already be above 70.
  frames(48);
  EXPECT_FLOAT_EQ(health->Health, 70);
  frames(32);
  EXPECT_GT(health->Health, 70);
  // Down to 10 or less: regeneration stops without a new one.
  health->ApplyDamage(static_cast<int>(health->Health) - 10 + 1);
  const float low = health->Health;
  ASSERT_LE(low, health->minHelathForRegen);
  frames(200);
  EXPECT_EQ(health->Health, low);
}

TEST_F(Health, HealsAreClampedAtTheNextUpdateAndNoneAtTheMaximum) {
  spawnWithHealth().Health = 250;
  frames(1);
  EXPECT_EQ(health->Health, 200) << "a starting health above the maximum";
  EXPECT_TRUE(health->isMaximum);
  health->ApplyHeal(10);
  // Heals are not clamped until an update, so an accepted heal would read 210 here. Still reading
  // 200 shows it was refused.
  EXPECT_EQ(health->Health, 200) << "at the maximum, nothing";
  health->ApplyDamage(5);
  frames(1);
  EXPECT_FALSE(health->isMaximum);
  health->ApplyHeal(30);
  EXPECT_EQ(health->Health, 225) << "no clamp at once";
  frames(1);
  EXPECT_EQ(health->Health, 200);
  EXPECT_TRUE(health->isMaximum);
}

TEST_F(Health, InstantDeathStopsRegenerationAndIsAtOnce) {
  spawnWithHealth();
  // With no wait, health rises by 50/64 = 0.78 a frame, so regeneration is well under way after
  // four frames.
  regenerating(0, 50);
  frames(1);
  health->ApplyDamage(50);
  frames(4);
  ASSERT_GT(health->Health, 50);
  health->InstantDeath();
  EXPECT_FALSE(health->IsAlive());
  // A regeneration still running would have added about 6 health by now.
  frames(8);
  EXPECT_EQ(health->Health, 0) << "regeneration stopped";
  EXPECT_TRUE(health->isDead);
}

TEST_F(Health, EachHitPlaysADamageSoundNeverTheSameTwiceInARow) {
  spawnWithHealth();
  health->Volume = 0.5f;
  health->Health = 10000;
  // Both values are raised before the first update, which would otherwise clamp the health to 200.
  // Thirty hits then come nowhere near low health or death.
  health->maximumHealth = 20000;
  frames(1);
  for (int i = 0; i < 30; ++i)
    health->ApplyDamage(1);
  // All thirty hits land without a frame between them, so every call must play its own sound at
  // once.
  ASSERT_EQ(sounds.entries().size(), 30u);
  for (size_t i = 1; i < 30; ++i)
    EXPECT_NE(sounds.entries()[i].clip, sounds.entries()[i - 1].clip);
  EXPECT_FLOAT_EQ(sounds.entries()[0].volume, 0.5f);
  EXPECT_EQ(sounds.entries()[0].source, "Player");
}

TEST_F(Health, WithoutASourceTheDamageStillCountsAndTheLogSaysSoOnce) {
  spawnWithHealth(false);
  health->lowHealthSettings = true;
  frames(1);
  health->ApplyDamage(50);
  health->ApplyDamage(40);
  EXPECT_FLOAT_EQ(health->Health, 10);
  // lowWalkSpeed was left unset here, and its default of 0 shows that the missing source did not
  // cut the damage handling short.
  EXPECT_FLOAT_EQ(player->basicSettings.walkSpeed, 0) << "low-health mode still entered";
  ASSERT_EQ(logged->errors().size(), 1u);
  EXPECT_NE(logged->errors()[0].find("no AudioSource"), std::string::npos);
}

TEST_F(Health, TheReadoutShowsHealthRoundedInItsColour) {
  spawnWithHealth();
  auto& label = scene().createObject("Readout").addComponent<engine::Label>();
  health->healthText = &label;
  // 42.5 and the later 43.5 are exact in binary, so both are true halves. Rounding up would give
  // 43 and 44, rounding down 42 and 43; only rounding to even gives 42 and 44.
  health->Health = 42.5f;
  frames(1);
  EXPECT_EQ(label.text, "42") << "halves to the even neighbour";
  health->ApplyHeal(1);
  frames(1);
  EXPECT_EQ(label.text, "44");
  EXPECT_LT(label.color.r, 0.1f) << "a heal shows green at once, then eases back";
  EXPECT_GT(label.color.g, 0.79f);
  // 43.5 - 40 = 3.5, which is low health without being death, so the colour comes from the
  // low-health pulse.
  health->ApplyDamage(40);
  frames(8);
  EXPECT_GT(label.color.r, label.color.g) << "low health pulses red";
}

}  // namespace
