#pragma once

#include <functional>

namespace gf::engine {

// The social-network SDK. It may cover the game with its own screens; it says so through the
// hidden-or-shown callback, and the game pauses while hidden.
class SocialSdk {
 public:
  using InitEndCallback = std::function<void()>;
  using HideGameCallback = std::function<void(bool isGameShown)>;

  virtual ~SocialSdk() = default;
  virtual bool IsInitialized() const = 0;
  // Starts initialisation. `onInitEnd` runs once it ends, successful or not (check IsInitialized);
  // never from inside this call. `onHideGame` runs whenever the SDK hides or shows the game; a later
  // Initialize replaces it. Callbacks run on the main thread.
  virtual void Initialize(InitEndCallback onInitEnd, HideGameCallback onHideGame) = 0;
  // The app came to the front (each level scene load signals one).
  virtual void ActivateApp() = 0;
};

}  // namespace gf::engine
