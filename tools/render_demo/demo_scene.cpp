/*
 * Loads the demo's resources once and then describes the whole picture afresh for each point in
 * time. LoadDemoContent uploads fonts, the gun picture, meshes and materials and returns their
 * handles; BuildDemoFrame uses those to fill a frame with camera, light, boxes, particles and
 * interface. Motion is computed from the time argument alone, so nothing is carried over between
 * calls. World and interface both have y up, and interface pieces are added from back to front.
 */
#include "tools/render_demo/demo_scene.h"

#include <algorithm>
#include <cmath>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>

#include "engine/render/mesh_primitives.h"
#include "engine/render/rich_text.h"

namespace gf::demo {
using namespace gf::engine;

namespace {

// Coverage of a signed distance (negative inside) over about one pixel.
float Coverage(float distance) {
  // Takes pixels, not drawing units: -0.5 gives 1, 0 gives 0.5 and 0.5 gives 0.
  return std::clamp(0.5f - distance, 0.f, 1.f);
}

float BoxDistance(glm::vec2 p, glm::vec2 center, glm::vec2 half, float radius) {
  // half already includes the rounded corners, because the radius is added here and taken off
  // again below. For centre 132, half width 92 and radius 8, a point at x 234 on the centre line
  // gives q.x = 18 and a distance of 10, its gap to the edge at 224.
  const glm::vec2 q = glm::abs(p - center) - half + radius;
  return glm::length(glm::max(q, 0.f)) + std::min(std::max(q.x, q.y), 0.f) - radius;
}

// A small deterministic generator so every run shows the same burst.
struct Lcg {
  std::uint32_t state;
  float Next() {
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly, so the result stays below 1.
    return static_cast<float>(state >> 8) / 16777216.f;
  }
};

}  // namespace

Bitmap MakeGunIconImage(int size) {
  Bitmap image = Bitmap::Filled(size, size, {0, 0, 0, 0});
  const float s = size / 256.f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Drawing space: 256 units, y up.
      const glm::vec2 p((x + 0.5f) / s, 256.f - (y + 0.5f) / s);
      const float slide = BoxDistance(p, {132, 162}, {92, 24}, 8);
      const float muzzle = BoxDistance(p, {226, 162}, {8, 16}, 3);
      // Shears the grip: its centre line moves 0.32 units left for each unit down, so at y = 60 it
      // sits at x = 73.2 instead of 86.
      const float grip = BoxDistance(glm::vec2(p.x - 0.32f * (p.y - 100.f), p.y), {86, 96}, {24, 46}, 10);
      // A ring between radii 15 and 25; the next line drops its part above y = 128 by making it
      // too far away to win the minimum.
      const float guard = std::abs(glm::length(p - glm::vec2(126, 122)) - 20.f) - 5.f;
      const float guardCut = p.y > 128.f ? 1e9f : guard;
      const float body = std::min({slide, muzzle, grip, guardCut});
      const float stripe = BoxDistance(p, {140, 170}, {70, 4}, 2);
      // Scaling to pixels first keeps the soft edge about one pixel wide at every icon size.
      float alpha = Coverage(body * s);
      if (alpha <= 0.f) continue;
      const float shade = 0.75f + 0.25f * std::clamp((p.y - 60.f) / 140.f, 0.f, 1.f);
      glm::vec3 color = glm::vec3(0.20f, 0.25f, 0.32f) * shade;
      color = glm::mix(color, glm::vec3(1.f, 0.55f, 0.12f), Coverage(stripe * s));
      // A dark rim gives the icon an outline on any background.
      color = glm::mix(glm::vec3(0.08f, 0.09f, 0.12f), color, Coverage((body + 6.f) * s));
      // Adding 0.5 makes the truncating conversion round to nearest.
      image.Set(x, y, glm::u8vec4(glm::vec4(color, alpha) * 255.f + 0.5f));
    }
  return image;
}

RenderResult<DemoContent> LoadDemoContent(Renderer& renderer, const DemoOptions& options) {
  DemoContent content;
  content.options = options;
  auto fonts = LoadDefaultFonts();
  if (!fonts) return RenderResult<DemoContent>::Fail(fonts.error());
  content.fonts = std::move(fonts.value());
  content.fonts.regular.texture = renderer.CreateTexture(content.fonts.regular.Atlas());
  content.fonts.bold.texture = renderer.CreateTexture(content.fonts.bold.Atlas());

  Bitmap icon;
  if (!options.spritePath.empty()) {
    // A given path that cannot be loaded fails the whole load; the drawn icon is no fallback for
    // it.
    auto loaded = LoadPngFile(options.spritePath);
    if (!loaded) return RenderResult<DemoContent>::Fail(loaded.error());
    icon = std::move(loaded.value());
  } else {
    icon = MakeGunIconImage(256);
  }
  content.gunSprite = renderer.CreateTexture(icon);

  content.box = renderer.CreateMesh(MakeBox());
  content.ground = renderer.CreateMesh(MakePlane({400.f, 400.f}));
  content.cylinder = renderer.CreateMesh(MakeCylinder(0.5f, 1.f, 32));
  // Floors cycle through these in order, and the pillar in BuildDemoFrame takes index 2, so at
  // least three entries must stay.
  const glm::vec4 palette[] = {
      {0.96f, 0.62f, 0.40f, 1}, {0.98f, 0.86f, 0.62f, 1}, {0.55f, 0.78f, 0.92f, 1}, {0.98f, 0.86f, 0.62f, 1}};
  for (const glm::vec4& color : palette)
    content.floorMaterials.push_back(renderer.CreateMaterial({.color = color}));
  // The ground only receives shadows; keeping it out of the shadow map saves a full-map fill.
  content.groundMaterial =
      renderer.CreateMaterial({.color = {0.56f, 0.74f, 0.46f, 1.f}, .castsShadow = false});
  content.accentMaterial = renderer.CreateMaterial({.color = {0.93f, 0.93f, 0.95f, 1.f}});
  return RenderResult<DemoContent>::Ok(std::move(content));
}

void AddTower(const DemoContent& content, int columns, int floors, FrameDescription& frame) {
  constexpr float kPiece = 2.f, kGap = 0.08f;
  // Centres the grid on the origin: 4 columns give half = 3 and box centres at -3, -1, 1 and 3.
  const float half = (columns - 1) * kPiece * 0.5f;
  for (int floor = 0; floor < floors; ++floor) {
    const MaterialHandle material = content.floorMaterials[floor % content.floorMaterials.size()];
    for (int i = 0; i < columns; ++i)
      for (int k = 0; k < columns; ++k) {
        glm::mat4 world = glm::translate(
            glm::mat4(1.f), {i * kPiece - half, floor * kPiece + kPiece * 0.5f, k * kPiece - half});
        // Scaling acts on the box before the translation, so a gap of 0.08 opens between boxes
        // while their centres keep the 2-unit grid.
        world = glm::scale(world, glm::vec3(kPiece - kGap));
        frame.items.push_back({content.box, material, world});
      }
  }
}

// Computes the burst in closed form from its age instead of stepping stored particles. The
// generator restarts from the same seed in each call and the number of draws does not depend on
// time, so a spark keeps its direction and speed from frame to frame. Adding or reordering a draw
// changes the burst.
static void AddParticles(float time, FrameDescription& frame) {
  const glm::vec3 center(4.5f, 17.f, -7.f);
  const float age = std::fmod(time, 1.6f) + 0.35f;  // never at zero, so a still shot shows a burst
  ParticleBatch sparks{.additive = true};
  ParticleBatch smoke;
  Lcg random{7};
  for (int i = 0; i < 180; ++i) {
    // A uniform height u with a uniform angle spreads directions evenly over the sphere, without
    // bunching at the poles.
    const float u = random.Next() * 2.f - 1.f, a = random.Next() * 6.2831853f;
    const glm::vec3 dir(std::sqrt(1.f - u * u) * std::cos(a), u, std::sqrt(1.f - u * u) * std::sin(a));
    const float speed = 4.f + 7.f * random.Next();
    // Sparks last between 0.9 and 1.9 seconds: at age 0.95 the shortest is at 0, the longest near
    // 0.5. A spent spark stays in the list with zero alpha.
    const float life = std::clamp(1.f - age / (0.9f + random.Next()), 0.f, 1.f);
    glm::vec3 position = center + dir * speed * age;
    position.y -= 4.f * age * age;
    const glm::vec3 hot(1.f, 0.92f, 0.55f), warm(1.f, 0.45f, 0.12f);
    sparks.particles.push_back(
        {position, 0.18f + 0.3f * random.Next(), glm::vec4(glm::mix(warm, hot, life), life)});
  }
  for (int i = 0; i < 40; ++i) {
    const glm::vec3 offset(random.Next() * 2.f - 1.f, random.Next() * 2.f - 1.f, random.Next() * 2.f - 1.f);
    smoke.particles.push_back({center + offset * (1.f + 2.2f * age),
                               1.6f + 1.8f * age * random.Next(),
                               {0.62f, 0.60f, 0.58f, 0.30f * std::clamp(1.3f - age, 0.f, 1.f)}});
  }
  frame.particles.push_back(std::move(smoke));
  frame.particles.push_back(std::move(sparks));
}

// Adds the shadow first so the text lands on top; y points up, so the negative offset lowers the
// shadow.
static void AddShadowedText(const DemoContent& content, UiDrawList& ui, std::string_view text,
                            TextStyle style, ScreenRect rect, float shadowOffset = 5.f) {
  TextStyle shadow = style;
  shadow.color = {0.f, 0.f, 0.f, 0.35f};
  shadow.rich = false;
  std::string plain;
  // The shadow ignores colour tags but keeps bold, so strip only colour tags.
  for (const TextRun& run : ParseRichText(text, style.color, style.bold))
    plain += run.bold ? "<b>" + run.text + "</b>" : run.text;
  // The rebuilt string marks bold runs with tags, so tag parsing must be on.
  shadow.rich = true;
  ui.AddText(content.fonts, plain, shadow,
             {rect.min + glm::vec2(0, -shadowOffset), rect.max + glm::vec2(0, -shadowOffset)});
  ui.AddText(content.fonts, text, style, rect);
}

void AddDemoUi(const DemoContent& content, float time, UiDrawList& ui) {
  const float fill = content.options.fillAmount;
  // Top: level title and the enemy counter pill.
  AddShadowedText(content, ui, "LEVEL 7", {.size = 92.f, .bold = true},
                  ScreenRect::FromCenter({540, 1760}, {900, 120}), 6);
  ui.AddRoundedRect(ScreenRect::FromCenter({540, 1640}, {330, 86}), 43, {0.f, 0.f, 0.f, 0.38f});
  ui.AddText(content.fonts, "<b><color=#ffd23f>3</color></b> / 7 enemies", {.size = 44.f},
             ScreenRect::FromCenter({540, 1640}, {330, 86}));

  // A hint with a coloured word, over the scene.
  AddShadowedText(content, ui, "Drag to aim, release to <color=#ffb02e>shoot</color>!",
                  {.size = 54.f, .bold = true}, ScreenRect::FromCenter({540, 930}, {1000, 90}), 4);

  // The unlock panel: drop shadow, card, title.
  const ScreenRect panel{{110, 170}, {970, 820}};
  ui.AddRoundedRect({panel.min + glm::vec2(0, -14), panel.max + glm::vec2(0, -14)}, 56,
                    {0.f, 0.f, 0.05f, 0.30f}, 36);
  ui.AddRoundedRect(panel, 48, {0.99f, 0.98f, 0.96f, 1.f});
  ui.AddRoundedRect(ScreenRect{{panel.min.x, 720}, panel.max}, 48, {0.16f, 0.56f, 0.98f, 1.f});
  // Squares off the header's lower corners, where the rounded box would let the card show. The
  // rounding reaches 48 units up; at y = 760 the inset left over is 48 - sqrt(48*48 - 8*8), under
  // one unit.
  ui.AddRect(ScreenRect{{panel.min.x, 720}, {panel.max.x, 760}}, {0.16f, 0.56f, 0.98f, 1.f});
  ui.AddText(content.fonts, "NEW GUN", {.size = 60.f, .bold = true},
             ScreenRect{{panel.min.x, 720}, panel.max});

  // The gun picture: a dim locked copy, with the unlocked picture filling up from the bottom.
  const ScreenRect gun = ScreenRect::FromCenter({540, 592}, {230, 230});
  ui.AddRect(gun, {0.f, 0.f, 0.f, 0.18f}, content.gunSprite);
  ui.AddFilledRect(gun, glm::vec4(1.f),
                   {.method = FillMethod::Vertical, .origin = FillOrigin::Bottom, .amount = fill},
                   content.gunSprite);

  // The progress bar (tests measure the fill on a capture).
  const ScreenRect bar{{DemoLayout::barLeft, DemoLayout::barBottom},
                       {DemoLayout::barRight, DemoLayout::barTop}};
  ui.AddRoundedRect({bar.min - glm::vec2(8), bar.max + glm::vec2(8)}, 32, {0.86f, 0.87f, 0.90f, 1.f});
  // The bar is 680 units wide, so a fill of 0.4 ends 272 units in, at x = 472.
  ui.AddFilledRect(bar, {0.22f, 0.80f, 0.36f, 1.f}, {.method = FillMethod::Horizontal, .amount = fill});
  ui.AddText(content.fonts, std::to_string(static_cast<int>(std::lround(fill * 100.f))) + "% unlocked",
             {.size = 40.f, .color = {0.30f, 0.32f, 0.38f, 1.f}, .bold = true},
             ScreenRect::FromCenter({540, 378}, {700, 50}));

  // The next-level button: a darker lip under the face reads as pressable; it breathes slowly.
  const float pulse = 1.f + 0.02f * std::sin(time * 4.f);
  const glm::vec2 buttonSize = glm::vec2(420, 100) * pulse;
  ui.AddRoundedRect(ScreenRect::FromCenter({540, 250}, buttonSize), 50, {0.10f, 0.55f, 0.22f, 1.f});
  ui.AddRoundedRect(ScreenRect::FromCenter({540, 260}, buttonSize), 50, {0.24f, 0.80f, 0.36f, 1.f});
  AddShadowedText(content, ui, "NEXT LEVEL", {.size = 52.f, .bold = true},
                  ScreenRect::FromCenter({540, 260}, buttonSize), 3);
}

void BuildDemoFrame(const DemoContent& content, float time, FrameDescription& frame) {
  // The caller may pass the same frame again and again; without clearing, items of earlier calls
  // would pile up.
  frame.items.clear();
  frame.particles.clear();
  frame.ui.Clear();

  const float sway = 0.06f * std::sin(time * 0.4f);
  const glm::vec3 target(0.f, 2.f, 0.f);
  const glm::vec3 offset(36.f, 14.f, -66.f);
  // Turns the offset about the vertical axis through the target, so distance and height stay
  // constant. At time 0 the eye is at (36, 16, -66).
  const glm::vec3 eye = target + glm::vec3(offset.x * std::cos(sway) - offset.z * std::sin(sway), offset.y,
                                           offset.x * std::sin(sway) + offset.z * std::cos(sway));
  frame.camera = CameraView::LookingAt(eye, target, 50.f);
  frame.light.direction = {0.45f, -0.7f, 0.55f};
  // The default tower is 24 units high and 8 wide; its top corners lie about 17 units from this
  // centre, inside the radius of 26.
  frame.light.shadowCenter = {0.f, 8.f, 0.f};
  frame.light.shadowRadius = 26.f;

  frame.items.push_back({content.ground, content.groundMaterial, glm::mat4(1.f)});
  AddTower(content, content.options.towerColumns, content.options.towerFloors, frame);
  // A lone box and a pillar in front of the tower: their sides show lit against shadowed faces.
  frame.items.push_back(
      {content.box, content.accentMaterial,
       glm::scale(glm::translate(glm::mat4(1.f), DemoLayout::testBoxCenter), glm::vec3(3.f))});
  DrawItem pillar{content.cylinder, content.floorMaterials[2],
                  glm::scale(glm::translate(glm::mat4(1.f), {8.f, 2.5f, -9.f}), glm::vec3(2.f, 5.f, 2.f))};
  pillar.outlined = true;
  frame.items.push_back(pillar);

  AddParticles(time, frame);
  AddDemoUi(content, time, frame.ui);
}

}  // namespace gf::demo
