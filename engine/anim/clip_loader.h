#pragma once
// Reads animation clips from their JSON files (format: docs/clip-format.md).
//
// Errors are one line naming the file, the JSON path and what is wrong:
//   "clips/recoil.json: tracks[0].keys[1].time: 0.1 is not after the previous key's time 0.2"
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/animation_clip.h"

namespace gf::engine {

class AssetLibrary;

// Nullptr with `error` set when the text is not a valid clip. `source` names it in messages.
std::shared_ptr<AnimationClip> ParseAnimationClip(std::string_view json, const std::string& source,
                                                  std::string& error);
// Reads the file at `filePath`; `source` (the asset path) names it in messages.
std::shared_ptr<AnimationClip> LoadAnimationClipFile(const std::string& filePath, const std::string& source,
                                                     std::string& error);

// Makes "clip" assets loadable through `assets` (once; later calls change nothing).
void RegisterClipLoader(AssetLibrary& assets);

}  // namespace gf::engine
