#pragma once
// The game as the program sets it up, headless, for the building benchmarks: the level loaded
// through the scene system, and a 300-piece test wall built beside its tower in the building
// layout, as the building generator cuts pieces.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "glm/vec3.hpp"

namespace gf::engine {
class PhysicsSystem;
class Scene;
}  // namespace gf::engine

namespace gf::game {
class Bullet;
class SolidPart;
}  // namespace gf::game

namespace gf::bench {

using Clock = std::chrono::steady_clock;
inline constexpr float kStep = 0.02f;
inline constexpr float kFrame = 1.f / 60.f;

double MsSince(Clock::time_point start);

struct Figures {
  double median = 0, max = 0;
};
Figures Summarise(std::vector<double> ms);

// Level 9's scene with every piece a body (rigidbodyChance 100), written as a scene file of its
// own in the temporary folder (its asset paths are the asset folder's). The caller removes it.
std::string EveryPieceABody();

struct BenchGame {
  explicit BenchGame(uint32_t seed = 7);
  ~BenchGame();
  BenchGame(const BenchGame&) = delete;
  BenchGame& operator=(const BenchGame&) = delete;

  // Loads the scene file and runs its first frame; returns the milliseconds it took.
  double Load(const std::string& path);
  engine::Scene& scene();
  std::vector<game::SolidPart*> Parts();
  // n physics steps on their own (no frame around them).
  Figures Steps(int n);
  // A player bullet from the pool, flying from `from` along `direction` at 60 units/s.
  game::Bullet* Fire(glm::vec3 from, glm::vec3 direction, float damage);

  std::filesystem::path settings;
  engine::Engine engine;
  engine::PhysicsSystem* physics = nullptr;
};

// A 6 x 3 x 0.3 wall standing on the ground beside level 9's tower, cut into `pieces` chunks,
// under a building of its own with the level's debris settling, set up by its first frame. Its
// solid health is 1 and its shattered health one point a piece, so one bullet of more damage
// than that releases every piece at once.
game::SolidPart* AddBigWall(BenchGame& g, int pieces);

}  // namespace gf::bench
