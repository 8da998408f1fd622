#!/usr/bin/env python3
"""Writes the level scenes from their descriptions.

Each level is described in assets/scenes/levels/level_N.json: its tower (the building generator's
arguments and how tough its parts are), the player's ring and heights, the gates, the enemies and
how dangerous they are. This script runs the building generator for every tower and writes
assets/scenes/level_N.json, then lists the levels in assets/build.json after the logo, loading and
store scenes. The same descriptions always write the same files.

    python3 tools/levels/make_levels.py --generator build/release/building_generator

(scripts/make-levels.sh builds the generator first.) --scenes-only skips the towers.
"""
import argparse
import json
import math
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
ASSETS = ROOT / "assets"
DESCRIPTIONS = ASSETS / "scenes" / "levels"

PLINTH_TOP = 0.5  # the generator's plinth; storeys stack on it
SIDES = {  # outward direction and the yaw that makes an enemy face it
    "east": ((1, 0), 90), "west": ((-1, 0), 270), "north": ((0, 1), 0), "south": ((0, -1), 180)}
GATE_MOVES = {"still": 0, "circle": 1, "rise": 2, "swing": 3}

# How tough each kind of part is, at toughness 1 (the level-1 values).
PART_VALUES = {
    "glassSolidHealth": 1, "glassShatteredTotalHealth": 24, "glassMass": 0.3,
    "pillarsSolidHealth": 80, "pillarsShatteredTotalHealth": 60, "pillarsMass": 4,
    "floorsSolidHealth": 60, "floorsShatteredTotalHealth": 120, "floorsMass": 5,
    "wallsSolidHealth": 30, "wallsShatteredTotalHealth": 60, "wallMass": 3,
    "doorsSolidHealth": 20, "doorsShatteredTotalHealth": 30, "doorMass": 1.5,
    "railingsSolidHealth": 10, "railingsShatteredTotalHealth": 40, "railingMass": 0.4,
    "sectionsSolidHealth": 30, "sectionsShatteredTotalHealth": 60, "sectionMass": 2,
    "propsSolidHealth": 10, "propsShatteredTotalHealth": 10, "propMass": 1,
}

# How released pieces come to rest (docs/decisions/debris-rest.md): still below 0.8 units/s and
# 90 deg/s for 0.25 s, a piece settles where it lies; a piece thrown up is that slow for only about
# 0.16 s at the top of its flight, so nothing settles in mid air. A level may override any value
# under "debrisSettling".
DEBRIS_SETTLING = {"sleepSpeed": 0.8, "sleepSpinDeg": 90, "sleepAfter": 0.25,
                   "linearDamping": 0.05, "angularDamping": 0.3}

GUNS = [("shotgun", 1), ("hammer_shot", 2), ("mp7", 3), ("deagle", 4)]
POOL = [(1, "player_bullet"), (2, "enemy_bullet"), (3, "bullet_hit_particle"), (4, "glass_particle"),
        (5, "pillar_particle"), (6, "floor_particle"), (7, "wall_particle"), (8, "door_particle"),
        (9, "railing_particle"), (10, "section_particle"), (11, "prop_particle")]


def fail(message):
    sys.exit("make_levels: " + message)


def r(v):
    """Rounded for readable scene files."""
    return round(v, 3)


def tower_top(tower):
    return PLINTH_TOP + tower["floors"] * tower.get("storeyHeight", 3.2)


def floor_top(tower, storey):
    """Storey 1 stands on the plinth; the roof is storey floors + 1."""
    return PLINTH_TOP + (storey - 1) * tower.get("storeyHeight", 3.2)


def enemy_object(index, desc, tower, enemy_values):
    half = {"east": tower["width"] / 2, "west": tower["width"] / 2,
            "north": tower["depth"] / 2, "south": tower["depth"] / 2}
    side = desc["side"]
    if side not in SIDES:
        fail(f"enemy {index}: unknown side '{side}' (east, west, north, south)")
    (ox, oz), yaw = SIDES[side]
    along = desc.get("along", 0.0)  # sideways from the middle of the side
    if desc.get("roof"):
        y, out = tower_top(tower), half[side] - 1.0  # behind the parapet
    elif desc.get("balcony"):
        y, out = floor_top(tower, desc["storey"]), half[side] + 0.6  # on the balcony's slab
    else:
        y, out = floor_top(tower, desc["storey"]), half[side] - 1.8  # inside, clear of the props
    x, z = ox * out - oz * along, oz * out + ox * along
    where = "Roof" if desc.get("roof") else f"Storey{desc['storey']}"
    obj = {"template": "templates/enemy.json", "name": f"{where}{side.capitalize()}",
           "position": [r(x), r(y), r(z)], "rotation": [0, yaw, 0]}
    values = dict(enemy_values)
    values.update(desc.get("values", {}))
    if values:
        obj["overrides"] = {"": {"components": {"Enemy": values}}}
    return obj


def unique_names(objects):
    """Two of one name ("Storey3East") become "Storey3East" and "Storey3East2"."""
    seen = {}
    for o in objects:
        n = seen.get(o["name"], 0) + 1
        seen[o["name"]] = n
        if n > 1:
            o["name"] += str(n)
    return objects


def gate_object(index, desc):
    move = desc.get("movement", "still")
    if move not in GATE_MOVES:
        fail(f"gate {index}: unknown movement '{move}' (still, circle, rise, swing)")
    a = math.radians(desc["angle"])
    d = desc.get("distance", 11.0)
    values = {"currentMovementType": GATE_MOVES[move], "multiplyValue": desc["factor"]}
    for key in ("rotationSpeed", "upDownSpeed", "heightMinMax", "angleMinMax", "waitDuration", "canTurnOff",
                "turnOffDelay", "turnOnDuration", "spread"):
        if key in desc:
            values[key] = desc[key]
    return {"template": "templates/gate.json", "name": desc.get("name", f"Gate_{index + 1}"),
            "position": [r(d * math.cos(a)), r(desc["height"]), r(d * math.sin(a))],
            "overrides": {"": {"components": {"MultiplierObject": values}}}}


def pool_entries(desc):
    """One entry per pooled kind. "pool" in a description sets the copies made at load for the kinds
    that need more than the pool's 20 (the most in use at once in a level played under steady fire,
    and a quarter more), so the pool does not grow in play."""
    amounts = desc.get("pool", {})
    for name in amounts:
        if name not in dict((n, t) for t, n in POOL):
            fail(f"pool: unknown kind '{name}' ({', '.join(n for _, n in POOL)})")
    entries = []
    for t, n in POOL:
        entry = {"objectType": t, "objectPrefab": {"template": f"templates/{n}.json"}}
        if n in amounts:
            entry["amountAtStart"] = amounts[n]
        entries.append(entry)
    return entries


def scene_for(desc):
    name, tower, player = desc["scene"], desc["tower"], desc["player"]
    top = tower_top(tower)
    toughness = desc.get("toughness", 1.0)
    parts = {k: (v if k.endswith("Mass") else r(v * toughness)) for k, v in PART_VALUES.items()}
    heights = player["heights"]
    objects = [
        {"name": "Managers", "components": [
            {"type": "SceneSystem", "sceneType": 2},
            {"type": "SDKManager"},
            {"type": "GameManager", "movementBase": {"ref": "/MovementBase"}},
            {"type": "LevelManager", "endLevelMinMaxHeight": [r(top * 0.35), r(top * 0.9)],
             "endLevelRotationSpeed": 20, "endLevelUpDownSpeed": 30},
            {"type": "EnemyManager"},
            {"type": "SoundManager"},
            {"type": "StoreManager", "unlockIncreaseAmount": 25, "gunInfoList": [
                {"gunType": t, "gunUnlockSprite": f"sprites/gun_{g}.png", "gunLockSprite": f"sprites/gun_{g}_locked.png"}
                for g, t in GUNS]}]},
        {"name": "Sun", "rotation": desc.get("sun", [42, -70, 0]), "components": [{"type": "SunLight", "intensity": 1.1}]},
        {"name": "Enemies", "children": unique_names([enemy_object(i, e, tower, desc.get("enemy", {}))
                                                      for i, e in enumerate(desc["enemies"])])},
        {"name": "MovementBase", "position": [0, 0, 0], "children": [
            {"template": "templates/player.json", "position": [player["radius"], player["height"], 0],
             "overrides": {"": {"components": {"PlayerController": dict(
                 {"movementBase": {"ref": "/MovementBase"}, "playerPosMinMaxY": heights}, **player.get("values", {}))}}}}]},
        {"name": "ObjectPool", "components": [{"type": "ObjectPool", "pooledAmount": 20, "willGrow": True,
                                               "glassMaterial": "materials/glass_shards.json",
                                               "pooledObjectInfoList": pool_entries(desc)}]},
        {"name": "CameraDirector", "components": [
            {"type": "Animator", "defaultState": "PlayCam", "states": [{"name": "PlayCam"}, {"name": "WinCam"}]},
            {"type": "StateDrivenCamera", "states": [
                {"state": "PlayCam", "camera": {"ref": "/CameraDirector/PlayCamera", "component": "VirtualCamera"}},
                {"state": "WinCam", "camera": {"ref": "/CameraDirector/WinCamera", "component": "VirtualCamera"}}]},
            {"type": "CameraManager", "playVirtualCamera": {"ref": "/CameraDirector/PlayCamera"},
             "winVirtualCamera": {"ref": "/CameraDirector/WinCamera"}}],
         "children": [
             {"name": "PlayCamera", "components": [{"type": "VirtualCamera", "follow": {"ref": "/MovementBase/Player"},
                                                    "offsetSpace": 1, "followOffset": [0, 1, -4]}]},
             {"name": "WinCamera", "components": [{"type": "VirtualCamera", "follow": {"ref": "/MovementBase"},
                                                   "offsetSpace": 1, "followOffset": [r(player["radius"] + 12), r(top * 0.6), 0],
                                                   "lookAt": {"ref": "/Tower"}, "lookAtOffset": [0, r(top * 0.45), 0],
                                                   "blendInTime": 1.5}]}]},
    ]
    if desc.get("hint"):
        objects.append({"template": "templates/first_time_hint.json"})
    objects += [
        {"name": "GameCamera", "position": [0, 1, -10], "components": [
            {"type": "Camera", "fieldOfView": 60}, {"type": "CameraBrain", "defaultBlendTime": 1}]},
        {"name": "Ground", "position": [0, -0.5, 0], "scale": [120, 1, 120], "components": [
            {"type": "MeshRenderer", "mesh": "primitives/box", "material": f"materials/ground_{desc.get('ground', 'grass')}.json",
             "castShadows": False}, {"type": "BoxCollider"}]},
        {"name": "Gates", "components": [{"type": "MultiplierManager"}],
         "children": [gate_object(i, g) for i, g in enumerate(desc.get("gates", []))]},
        {"template": f"templates/tower_{name}.json", "name": "Tower", "components": [{"type": "MeshBatch"}, dict(
            {"type": "BuildingManager", "rigidbodyChance": desc.get("rigidbodyChance", 75),
             "glassPhysics": {"friction": 0.3, "bounce": 0.1}, "wallPhysics": {"friction": 0.8, "bounce": 0.05}}, **parts),
            dict({"type": "DebrisSettling"}, **DEBRIS_SETTLING, **desc.get("debrisSettling", {}))]},
        {"template": "templates/interface.json", "name": "Canvas"},
    ]
    return {"name": name, "objects": objects}


def generator_args(desc):
    t = desc["tower"]
    args = ["--name", f"tower_{desc['scene']}", "--floors", str(t["floors"]), "--width", str(t["width"]),
            "--depth", str(t["depth"]), "--pieces", str(t.get("pieces", 6)), "--seed", str(t.get("seed", 1))]
    for key, flag in (("storeyHeight", "--storey-height"), ("windows", "--windows"), ("kinds", "--kinds"),
                      ("palette", "--palette")):
        if key in t:
            args += [flag, str(t[key])]
    return args


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--generator", help="the building generator program")
    parser.add_argument("--scenes-only", action="store_true", help="write the scenes, leave the towers")
    options = parser.parse_args()

    files = sorted(DESCRIPTIONS.glob("level_*.json"), key=lambda p: int(p.stem.split("_")[1]))
    if not files:
        fail(f"no level descriptions in {DESCRIPTIONS}")
    scenes = []
    for path in files:
        try:
            desc = json.loads(path.read_text())
        except json.JSONDecodeError as e:
            fail(f"{path.relative_to(ROOT)}: {e}")
        if desc.get("scene") != path.stem:
            fail(f"{path.relative_to(ROOT)}: \"scene\" must be \"{path.stem}\"")
        if not options.scenes_only:
            if not options.generator:
                fail("--generator PATH is needed to write the towers (or --scenes-only)")
            subprocess.run([options.generator, *generator_args(desc), "--assets", str(ASSETS)], check=True,
                           stdout=subprocess.DEVNULL)
        out = ASSETS / "scenes" / f"{desc['scene']}.json"
        out.write_text(json.dumps(scene_for(desc), indent=1) + "\n")
        scenes.append(f"scenes/{desc['scene']}.json")
    build = {"scenes": ["scenes/logo.json", "scenes/loading.json", "scenes/store.json", *scenes]}
    (ASSETS / "build.json").write_text(json.dumps(build, indent=2) + "\n")
    print(f"make_levels: wrote {len(scenes)} levels")


if __name__ == "__main__":
    main()
