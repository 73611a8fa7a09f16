#pragma once
// The seam between the game manager and the ad managers. The ad managers (ads/) stand on
// shell/ (each is a scene singleton), so shell/ cannot name them. Instead each ad manager
// type registers, for its place in the order below, how to find its scene instance; when the
// loading screen ends the game manager opens the gate of each one the scene has, in order.

#include <cstdint>

// The show gate of one ad manager.
class AdGate {
 public:
  // Sets the show gate and does what the format does then: the app-open ad shows if it is
  // ready, the banner is created and loaded; the interstitial and rewarded ads only open.
  virtual void OpenAdGate() = 0;

 protected:
  ~AdGate() = default;
};

enum class AdGateOrder : uint8_t { AppOpen, Banner, Interstitial, Rewarded, Count };

// The scene's instance of a manager type, or null (through its singleton's HasReference).
using AdGateFinder = AdGate* (*)();

// Registered once per type at static initialisation by ads/; a second finder for one place
// replaces the first. Returns true, for use as a static initialiser.
bool registerAdGate(AdGateOrder order, AdGateFinder find);

// Opens the gates of the managers the scene has, in the order above; absent ones are skipped.
void openAdGates();
