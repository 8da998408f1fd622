#pragma once
// What the on-screen test panel changes on the player's gun: its hit damage, which every bullet
// fired or multiplied after the change carries. Header only, below both the player and the
// screens: the screens find the gun in their scene through it without linking the player's code.
namespace gf::game {

class GunDamageTuning {
 public:
  virtual ~GunDamageTuning() = default;
  virtual float HitDamage() const = 0;
  virtual void SetHitDamage(float damage) = 0;
};

}  // namespace gf::game
