#pragma once
// Gate scenarios: tests/scenes/gates/gate_range.json (managers, the player far off at (30, 6, 0) with
// the shotgun for the copies' speed and damage, a growing pool, an empty "Gates" object with the
// numbering manager) with the test's gates added from the real gate template, run through the
// program's own set-up. Bullets are fired by hand along straight lines, as a shooter would.
#include <glm/vec3.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/destruction/multiplier_object.h"
#include "game/player/bullet.h"
#include "tests/player/range_run.h"

namespace gf::game::testing {

struct GateSpec {
  std::string name;
  glm::vec3 position{0.f};
  nlohmann::json fields = nlohmann::json::object();  // MultiplierObject fields over the template's
};

struct GateRangeDef {
  std::vector<GateSpec> gates;
  bool numbered = true;        // with the MultiplierManager
  float baseYawDegrees = 0.f;  // the movement base's turn about y at start
  bool willGrow = true;
  int pooledAmount = 0;
};

class GateRange {
 public:
  explicit GateRange(GateRangeDef def);
  ~GateRange();

  RangeRun& run() { return *run_; }
  bool ok() const { return run_->ok(); }
  const std::string& error() const { return run_->error(); }
  void Frames(int n) { run_->Frames(n); }
  double time() { return run_->engine.time().elapsed; }

  MultiplierObject* Gate(const std::string& name) const;
  // A bullet of `kind` from the pool, reset at `from` facing along `velocity` and sent off.
  Bullet* Fire(ObjectTypes kind, glm::vec3 from, glm::vec3 velocity);
  // Runs frames until `done` holds (true) or `limit` frames have passed (false).
  template <class Pred>
  bool FramesUntil(Pred done, int limit = 120) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  // "aa" lines in the log.
  int EntryLines() const;
  size_t PlayerBulletCopies() const { return run_->Copies(ObjectTypes::PlayerBullet).size(); }

 private:
  std::string scenePath_;
  std::unique_ptr<RangeRun> run_;
};

}  // namespace gf::game::testing
