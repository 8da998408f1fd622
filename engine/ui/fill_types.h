#pragma once
// How a filled image shows its fill amount.
namespace gf::engine {

enum class FillMethod { Horizontal, Vertical, Radial360 };
// Where the fill starts. Horizontal: Left or Right. Vertical: Bottom or Top.
// Radial360: the direction from the centre at which the sweep starts.
enum class FillOrigin { Left, Right, Bottom, Top };

}  // namespace gf::engine
