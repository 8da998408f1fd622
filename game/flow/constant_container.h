#pragma once
// Names shared by code and data: pooled-object parents, camera director states, physics layers and
// enemy animation parameters (case-sensitive; scenes, the layer table and animation controllers
// must carry the same texts); and the words the game shows the player.

namespace gf::game {

struct ConstantContainer {
  ConstantContainer() = delete;

  // Parent objects the object pool creates, one per pooled kind, named after the kind.
  struct ObjectNames {
    static constexpr const char* PLAYER_BULLET_PARENT = "PlayerBulletParent";
    static constexpr const char* ENEMY_BULLET_PARENT = "EnemyBulletParent";
    static constexpr const char* BULLET_HIT_PARTICLE_PARENT = "BulletHitParticleParent";
    static constexpr const char* GLASS_PARTICLE_PARENT = "GlassParticleParent";
    static constexpr const char* PILLAR_PARTICLE_PARENT = "PillarParticleParent";
    static constexpr const char* FLOOR_PARTICLE_PARENT = "FloorParticleParent";
    static constexpr const char* WALL_PARTICLE_PARENT = "WallParticleParent";
    static constexpr const char* DOOR_PARTICLE_PARENT = "DoorParticleParent";
    static constexpr const char* RAILING_PARTICLE_PARENT = "RailingParticleParent";
    static constexpr const char* SECTION_PARTICLE_PARENT = "SectionParticleParent";
    static constexpr const char* PROP_PARTICLE_PARENT = "PropParticleParent";
  };

  // States of the camera director's animation controller.
  struct CameraNames {
    static constexpr const char* PLAY_CAM = "PlayCam";
    static constexpr const char* WIN_CAM = "WinCam";
    static constexpr const char* BULLET_CAM =
        "BulletCam";  // played by nothing: the bullet view switches the director off
  };

  // Physics layer names, turned into numbers through the layer table when used.
  struct LayerNames {
    static constexpr const char* PLAYER_BULLET_LAYER = "PlayerBullet";
    static constexpr const char* GLASS_LAYER = "Glass";
    static constexpr const char* ONLY_ENEMY_LAYER = "OnlyEnemy";
    static constexpr const char* ENEMY_AVOID_LOOK_LAYER = "EnemyAvoidLook";
  };

  // Words the game shows the player.
  struct Texts {
    static constexpr const char* FIRST_TIME_HINT = "HOLD AND DRAG TO AIM";
  };

  // Parameters of an enemy's animation controller.
  struct AnimationTriggers {
    static constexpr const char* IDLE_GUN_DOWN = "IdleGunDownTrigger";
    static constexpr const char* IDLE_GUN_UP = "IdleGunUpTrigger";
    static constexpr const char* GUN_SHOOT = "GunShootTrigger";
    static constexpr const char* BLEND = "Blend";  // float: 1 turning back, 2 facing the player
  };
};

}  // namespace gf::game
