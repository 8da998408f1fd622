#pragma once
// The enemy counter of the game screen ("killed / total"), as a death rewrites it. Implemented by
// the screens' component; the enemies find it in their scene when a death needs it, and a scene
// without one shows no counter.
namespace gf::game {

class LevelInfoDisplay {
 public:
  virtual ~LevelInfoDisplay() = default;
  // Rewrites the counter from EnemyManager's killedEnemy and totalEnemy.
  virtual void SetLevelInfo() = 0;
};

}  // namespace gf::game
