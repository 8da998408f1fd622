// Draws the interface's sprites (panels, buttons, icons, curtains, hit edges, gun pictures) into
// PNG files. No text is drawn: every word on screen comes from the font layer.
//
//   build/release/sprite_maker assets/sprites
#include <stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/sprite_maker/paint.h"

namespace gf::tools {
namespace {

const glm::vec4 kInk = Hex("#0c1222");  // the dark rim round every shape
const glm::vec4 kWhite = Hex("#ffffff");

// Writes one picture as PNG and reports failure by returning false rather than stopping, so the
// caller can go on with the rest.
bool Save(const Picture& pic, const std::filesystem::path& folder, const std::string& name) {
  const std::vector<uint8_t> bytes = pic.Bytes();
  const std::string path = (folder / name).string();
  // Four bytes a pixel with no padding between rows: the 900-pixel panel has a stride of 3600.
  if (!stbi_write_png(path.c_str(), pic.width(), pic.height(), 4, bytes.data(), pic.width() * 4)) {
    std::fprintf(stderr, "sprite_maker: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%s %dx%d\n", path.c_str(), pic.width(), pic.height());
  return true;
}

Picture Panel() {
  Picture p(900, 760);
  // Centre and half size: the body spans x 14 to 886, which leaves a margin of 14 pixels for the
  // 10-pixel rim.
  const Sdf body = RoundBox({450, 380}, {436, 366}, 56);
  p.FillOutlined(body, Vertical(Hex("#2d4170"), Hex("#18223d"), 20, 740), kInk, 10);
  // Subtracting a box 5 pixels smaller on each side leaves a thin frame line, 18 pixels inside the
  // body's edge.
  p.Fill(Minus(RoundBox({450, 380}, {418, 348}, 42), RoundBox({450, 380}, {413, 343}, 38)),
         Hex("#5b78bd", 0.55f));
  return p;
}

Picture Ribbon() {
  Picture p(760, 170);
  const glm::vec4 tail = Hex("#c2661a");
  // The fifth point, at x = 60, cuts the notch into the tail's outer edge.
  const Sdf left = Polygon({{20, 50}, {130, 50}, {130, 150}, {20, 150}, {60, 100}});
  const Sdf right = Polygon({{740, 50}, {630, 50}, {630, 150}, {740, 150}, {700, 100}});
  p.FillOutlined(
      Union({left, right}), [&](glm::vec2) { return tail; }, kInk, 7);
  // Drawn after the tails: the band starts at x = 80 and hides the inner end of the left tail,
  // which reaches x = 130; the right side mirrors this.
  p.FillOutlined(RoundBox({380, 80}, {300, 62}, 16), Vertical(Hex("#ffd35a"), Hex("#f08d1e"), 18, 142), kInk,
                 7);
  p.Fill(RoundBox({380, 46}, {286, 18}, 12), Hex("#ffffff", 0.22f));
  return p;
}

// A pill-shaped push button with a darker lip under it and a gloss on top.
Picture Button(const char* top, const char* bottom, const char* lip) {
  Picture p(520, 170);
  // y grows downward. The lip reaches y = 160 and the face ends at y = 146, so 14 pixels of lip
  // show below it.
  p.FillOutlined(
      RoundBox({260, 94}, {246, 66}, 66), [&](glm::vec2) { return Hex(lip); }, kInk, 8);
  p.Fill(RoundBox({260, 82}, {246, 64}, 64), Vertical(Hex(top), Hex(bottom), 18, 146));
  p.Fill(RoundBox({260, 50}, {214, 20}, 20), Hex("#ffffff", 0.25f));
  return p;
}

Picture RoundButton() {
  Picture p(180, 180);
  p.FillOutlined(
      Circle({90, 96}, 78), [](glm::vec2) { return Hex("#8d9bb3"); }, kInk, 7);
  p.Fill(Circle({90, 88}, 76), Vertical(Hex("#ffffff"), Hex("#d5deea"), 14, 164));
  return p;
}

Picture Pill() {
  Picture p(420, 120);
  p.Fill(RoundBox({210, 60}, {206, 56}, 56), Hex("#0b1220", 0.72f));
  p.Fill(Minus(RoundBox({210, 60}, {206, 56}, 56), RoundBox({210, 60}, {201, 51}, 51)),
         Hex("#ffffff", 0.35f));
  return p;
}

Picture TestButton() {
  Picture p(300, 110);
  p.FillOutlined(RoundBox({150, 55}, {140, 46}, 22), Vertical(Hex("#4a5566"), Hex("#2c3441"), 10, 100), kInk,
                 5);
  return p;
}

// Icons: white shapes with the dark rim, 128 pixels square.
Sdf Phone() {
  // Cutting out the screen leaves a see-through window in a frame 9 pixels wide at the sides, 8 at
  // the top and 16 at the bottom.
  return Minus(RoundBox({64, 64}, {22, 36}, 8),
               Union({RoundBox({64, 60}, {13, 24}, 2), Circle({64, 92}, 0.1f)}));
}

Picture HapticOn() {
  Picture p(128, 128);
  // Angles are in degrees from the right; the left-hand waves mirror the right-hand ones about
  // 180, so -38 to 38 becomes 142 to 218.
  const Sdf waves = Union({Arc({64, 64}, 36, 7, -38, 38), Arc({64, 64}, 36, 7, 142, 218),
                           Arc({64, 64}, 50, 7, -30, 30), Arc({64, 64}, 50, 7, 150, 210)});
  // One union is outlined once, so no rim runs through places where shapes meet.
  const Sdf all = Union({Phone(), waves, Circle({64, 91}, 4)});
  p.FillOutlined(
      all, [](glm::vec2) { return kWhite; }, kInk, 5);
  return p;
}

Picture HapticOff() {
  Picture p(128, 128);
  p.FillOutlined(
      Union({Phone(), Circle({64, 91}, 4)}), [](glm::vec2) { return Hex("#c9d1dc"); }, kInk, 5);
  // A second outlined pass gives the slash its own rim, which separates it from the phone beneath.
  p.FillOutlined(
      Segment({26, 26}, {102, 102}, 6), [](glm::vec2) { return Hex("#ff4d4d"); }, kInk, 5);
  return p;
}

// The sound switch's faces: a speaker with its sound waves, and a silenced one.
Sdf Speaker() {
  // The box and the cone share the heights 47 to 81 and overlap from x = 44 to 54, so they join
  // without a seam.
  return Union({RoundBox({40, 64}, {14, 17}, 4), Polygon({{44, 47}, {76, 22}, {76, 106}, {44, 81}})});
}

Picture SoundOn() {
  Picture p(128, 128);
  const Sdf waves = Union({Arc({70, 64}, 22, 7, -45, 45), Arc({70, 64}, 38, 7, -40, 40)});
  p.FillOutlined(
      Union({Speaker(), waves}), [](glm::vec2) { return kWhite; }, kInk, 5);
  return p;
}

Picture SoundOff() {
  Picture p(128, 128);
  p.FillOutlined(
      Speaker(), [](glm::vec2) { return Hex("#c9d1dc"); }, kInk, 5);
  p.FillOutlined(
      Segment({26, 26}, {102, 102}, 6), [](glm::vec2) { return Hex("#ff4d4d"); }, kInk, 5);
  return p;
}

// The first-time hint: a hand whose index fingertip (the touch point) is at the top centre, its
// folded fingers and thumb each rimmed so they read against the palm; and the press ring.
Picture HintHand() {
  Picture p(224, 320);
  const auto white = [](glm::vec2) { return kWhite; };
  // Painted back to front, one outlined call per part: each rim crosses the parts already drawn.
  // Joining them into a union would lose the lines between the fingers.
  p.FillOutlined(RoundBox({145, 216}, {61, 66}, 38), white, kInk, 7);   // palm
  p.FillOutlined(Segment({190, 172}, {190, 205}, 22), white, kInk, 7);  // folded fingers, back to front
  p.FillOutlined(Segment({166, 160}, {166, 198}, 23), white, kInk, 7);
  p.FillOutlined(Segment({142, 156}, {142, 196}, 24), white, kInk, 7);
  p.FillOutlined(Segment({92, 230}, {54, 176}, 23), white, kInk, 7);   // thumb
  // x = 112 is half the picture's width; the tip has to stay there to remain the touch point.
  p.FillOutlined(Segment({112, 36}, {112, 190}, 26), white, kInk, 7);  // index finger
  p.FillOutlined(
      RoundBox({145, 290}, {53, 22}, 12), [](glm::vec2) { return Hex("#ff7a1a"); }, kInk, 7);  // sleeve
  return p;
}

Picture HintRing() {
  Picture p(128, 128);
  p.Fill(Arc({64, 64}, 50, 14, 0, 360), kWhite);
  return p;
}

Picture StoreIcon() {
  Picture p(128, 128);
  const Sdf bag = Polygon({{28, 50}, {100, 50}, {108, 112}, {20, 112}});
  // With y downward, 180 to 360 degrees is the upper half of the circle; its centre lies on the
  // bag's top edge, so both ends meet the bag.
  const Sdf handle = Arc({64, 50}, 19, 8, 180, 360);
  p.FillOutlined(
      Union({bag, handle}), [](glm::vec2) { return kWhite; }, kInk, 5);
  // A star on the bag: the store is where new guns wait.
  std::vector<glm::vec2> star;
  // Ten corners, 36 degrees apart, alternate between radius 20 and 9. The first, at -90 degrees,
  // points up and lands at (64, 62).
  for (int i = 0; i < 10; ++i) {
    const float a = glm::radians(-90.f + 36.f * i);
    const float r = i % 2 ? 9.f : 20.f;
    star.push_back(glm::vec2(64, 82) + r * glm::vec2(std::cos(a), std::sin(a)));
  }
  p.Fill(Polygon(star), Hex("#f5a623"));
  return p;
}

Picture RestartIcon() {
  Picture p(128, 128);
  const glm::vec2 c(64, 66);
  const float r = 34.f, at = glm::radians(250.f);
  const glm::vec2 end = c + r * glm::vec2(std::cos(at), std::sin(at));
  // Unit vectors at the arc's end: along follows the arc's direction of travel, out points away
  // from the centre.
  const glm::vec2 along(-std::sin(at), std::cos(at)), out(std::cos(at), std::sin(at));
  // The tip lies 22 pixels ahead of the end and the base is 36 wide across the ring. The arc
  // covers 290 degrees, so the head points into the remaining gap of 70.
  const Sdf head = Polygon({end + along * 22.f, end + out * 18.f, end - out * 18.f});
  p.FillOutlined(
      Union({Arc(c, r, 13, -40, 250), head}), [](glm::vec2) { return kWhite; }, kInk, 5);
  return p;
}

Picture TargetIcon() {
  Picture p(128, 128);
  const glm::vec2 c(64, 64);
  const Sdf ring = Minus(Circle(c, 40), Circle(c, 30));
  const Sdf ticks = Union({Segment({64, 6}, {64, 34}, 5), Segment({64, 94}, {64, 122}, 5),
                           Segment({6, 64}, {34, 64}, 5), Segment({94, 64}, {122, 64}, 5), Circle(c, 8)});
  p.FillOutlined(
      Union({ring, ticks}), [](glm::vec2) { return Hex("#ff5a4a"); }, kInk, 5);
  return p;
}

// Curtains: deep red cloth with folds, a gold trim along the edge that meets the other curtain.
Picture Curtain(bool top) {
  Picture p(540, 700);
  const Paint cloth = [top](glm::vec2 q) {
    // Brightness runs from 0.64 to 1 with a period of 54 pixels, which gives ten whole folds
    // across 540.
    const float fold = 0.82f + 0.18f * std::sin(q.x * 2.f * float(M_PI) / 54.f);
    // t is 1 at the edge where the curtains meet: the bottom of the top curtain, the top of the
    // bottom one.
    const float t = top ? q.y / 700.f : 1.f - q.y / 700.f;
    return glm::vec4(glm::vec3(glm::mix(Hex("#3d0c24"), Hex("#6e1740"), t)) * fold, 1.f);
  };
  p.Fill(RoundBox({270, 350}, {270, 350}, 0), cloth);
  const float edge = top ? 676.f : 24.f;
  p.Fill(RoundBox({270, edge}, {270, 14}, 0), Vertical(Hex("#ffe08a"), Hex("#d99a1c"), edge - 14, edge + 14));
  // The dark line, 6 pixels high, touches the trim on its cloth side: for the top curtain it spans
  // 656 to 662, where the trim begins.
  p.Fill(RoundBox({270, top ? edge - 17 : edge + 17}, {270, 3}, 0), kInk);
  return p;
}

// The hit indicator: red that deepens towards one edge of the screen.
Picture HitEdge(bool right) {
  Picture p(96, 512);
  p.Fill(RoundBox({48, 256}, {48, 256}, 0), [right](glm::vec2 q) {
    // t grows towards the chosen edge. Alpha follows a power curve that keeps the middle faint: t
    // = 0.5 gives about 0.2, t = 1 gives 0.9.
    const float t = right ? q.x / 96.f : 1.f - q.x / 96.f;
    return glm::vec4(1.f, 0.1f, 0.08f, 0.9f * std::pow(t, 2.2f));
  });
  return p;
}

// Gun pictures, 400 x 240, muzzle to the right: in colour, and as a dark silhouette for a locked
// gun (the unlock panel fills the colour in over it, so the two must share one outline).
struct Part {
  // Parts are painted in list order, so a later part covers an earlier one.
  Sdf shape;
  Paint paint;
};

std::vector<Part> ShotGun() {
  // One gradient spans both barrels, so the lower barrel comes out darker than the upper.
  const Paint steel = Vertical(Hex("#e4e9ef"), Hex("#7f8896"), 80, 124);
  return {{Polygon({{112, 94}, {112, 128}, {34, 172}, {14, 156}, {16, 124}}),
           Vertical(Hex("#c2702f"), Hex("#6f3712"), 94, 172)},
          {Segment({120, 92}, {372, 92}, 9), steel},
          {Segment({120, 113}, {372, 113}, 9), steel},
          {RoundBox({146, 108}, {40, 24}, 6), Vertical(Hex("#5b6373"), Hex("#2f3540"), 84, 132)},
          {Arc({146, 138}, 13, 5, 0, 180), Paint([](glm::vec2) { return Hex("#2f3540"); })}};
}

std::vector<Part> HammerShot() {
  return {{Polygon({{126, 136}, {170, 136}, {160, 204}, {112, 204}}),
           Vertical(Hex("#4a4f5a"), Hex("#23262d"), 136, 204)},
          {RoundBox({206, 106}, {112, 40}, 14), Vertical(Hex("#ff6b5a"), Hex("#a3211c"), 66, 146)},
          {RoundBox({336, 102}, {30, 19}, 6), Vertical(Hex("#4a4f5a"), Hex("#1c1f25"), 84, 120)},
          {RoundBox({206, 62}, {80, 8}, 4), Paint([](glm::vec2) { return Hex("#2f333c"); })}};
}

std::vector<Part> Mp7() {
  const Paint dark = Vertical(Hex("#535b6b"), Hex("#262b35"), 60, 200);
  return {{Segment({104, 98}, {44, 112}, 7), dark},
          {RoundBox({38, 120}, {10, 26}, 4), dark},
          {RoundBox({206, 162}, {16, 44}, 5, -8), dark},
          {RoundBox({152, 160}, {17, 38}, 6, 15), dark},
          {RoundBox({194, 100}, {92, 30}, 8), Vertical(Hex("#6b7487"), Hex("#30364a"), 70, 130)},
          {Segment({284, 96}, {356, 96}, 8), Vertical(Hex("#e4e9ef"), Hex("#7f8896"), 88, 104)},
          {RoundBox({200, 64}, {32, 7}, 3), dark}};
}

std::vector<Part> Deagle() {
  const Paint gold = Vertical(Hex("#ffe69a"), Hex("#c48b1e"), 64, 120);
  return {{Polygon({{112, 118}, {166, 118}, {154, 208}, {96, 208}}),
           Vertical(Hex("#4a4039"), Hex("#211c18"), 118, 208)},
          {Arc({186, 138}, 15, 5, 0, 180), Paint([](glm::vec2) { return Hex("#a47716"); })},
          {RoundBox({222, 124}, {106, 11}, 4), Paint([](glm::vec2) { return Hex("#a47716"); })},
          {RoundBox({218, 92}, {122, 27}, 8), gold},
          {RoundBox({342, 96}, {8, 15}, 3), gold}};
}

Picture Gun(const std::vector<Part>& parts, bool unlocked) {
  Picture p(400, 240);
  std::vector<Sdf> shapes;
  for (const Part& part : parts) shapes.push_back(part.shape);
  // Subtracting 7 from the signed distance grows the joined shape by 7 pixels: a point 5 outside
  // gives -2 and is inked. Painting this first leaves a rim round the whole gun but none between
  // its parts.
  p.Fill([all = Union(shapes)](glm::vec2 q) { return all(q) - 7.f; }, kInk);
  // Only the paint depends on unlocked; the shapes and the rim are the same in both pictures.
  for (const Part& part : parts)
    p.Fill(part.shape, unlocked ? part.paint : Paint([](glm::vec2) { return Hex("#2d3544"); }));
  return p;
}

}  // namespace
}  // namespace gf::tools

int main(int argc, char** argv) {
  using namespace gf::tools;
  const std::filesystem::path folder = argc > 1 ? argv[1] : "assets/sprites";
  std::error_code ec;
  // The error code keeps this from throwing; a folder that cannot be made shows up as failed
  // saves.
  std::filesystem::create_directories(folder, ec);
  bool ok = true;
  // &= evaluates Save even after a failure, so one bad file does not stop the rest; the exit code
  // still becomes 1.
  ok &= Save(Panel(), folder, "ui_panel.png");
  ok &= Save(Ribbon(), folder, "ui_ribbon.png");
  ok &= Save(Button("#7bef72", "#22a53a", "#15722a"), folder, "ui_button_green.png");
  ok &= Save(Button("#ffc046", "#f07212", "#a94b07"), folder, "ui_button_orange.png");
  ok &= Save(RoundButton(), folder, "ui_button_round.png");
  ok &= Save(Pill(), folder, "ui_pill.png");
  ok &= Save(TestButton(), folder, "ui_button_test.png");
  ok &= Save(HapticOn(), folder, "icon_haptic_on.png");
  ok &= Save(HapticOff(), folder, "icon_haptic_off.png");
  ok &= Save(SoundOn(), folder, "icon_sound_on.png");
  ok &= Save(SoundOff(), folder, "icon_sound_off.png");
  ok &= Save(HintHand(), folder, "hint_hand.png");
  ok &= Save(HintRing(), folder, "hint_ring.png");
  ok &= Save(StoreIcon(), folder, "icon_store.png");
  ok &= Save(RestartIcon(), folder, "icon_restart.png");
  ok &= Save(TargetIcon(), folder, "icon_target.png");
  ok &= Save(Curtain(true), folder, "ui_curtain_top.png");
  ok &= Save(Curtain(false), folder, "ui_curtain_bottom.png");
  ok &= Save(HitEdge(true), folder, "hit_edge_right.png");
  ok &= Save(HitEdge(false), folder, "hit_edge_left.png");
  struct GunPicture {
    const char* name;
    std::vector<Part> parts;
  };
  const GunPicture guns[] = {
      {"shotgun", ShotGun()}, {"hammer_shot", HammerShot()}, {"mp7", Mp7()}, {"deagle", Deagle()}};
  for (const GunPicture& g : guns) {
    // The name is a stem: mp7 becomes gun_mp7.png here and gun_mp7_locked.png below.
    ok &= Save(Gun(g.parts, true), folder, std::string("gun_") + g.name + ".png");
    ok &= Save(Gun(g.parts, false), folder, std::string("gun_") + g.name + "_locked.png");
  }
  return ok ? 0 : 1;
}
