// The presenter against the headless renderer: which mesh renderers become draw items, the
// per-asset GPU copies, material updates, outlines over children, particles, debug lines and UI.
#include "engine/app/scene_presenter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/camera.h"
#include "engine/camera/register_camera_types.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/fx/outline.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/register_fx_types.h"
#include "engine/render/mesh_batch.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_assets.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/ui_rect.h"
#include "tests/app/showcase_support.h"

namespace gf::engine {
namespace {

// One engine with a scene, a renderer that needs no window and the presenter between them. All
// boxes share the assets box and red, so the tests can count GPU copies per asset. The renderer
// must stay declared above the presenter, which is built with a reference to it.
struct PresenterWorld {
  Engine engine{EngineConfig{.seed = 7, .echoLog = false}};
  Scene* scene = nullptr;
  NullRenderer renderer;
  ScenePresenter presenter{renderer};
  FrameDescription frame;
  std::shared_ptr<MeshAsset> box = MakeMeshAsset(MakeBox());
  std::shared_ptr<MaterialAsset> red = std::make_shared<MaterialAsset>();

  PresenterWorld() {
    // Components act through their registered types.
    RegisterUiTypes();
    RegisterFxTypes();
    RegisterCameraTypes();
    RegisterRenderTypes();
    engine.scenes().ReplaceWith(std::make_unique<Scene>(&engine, "present"));
    // The engine took over the scene, so this is a borrowed pointer that lasts only as long as the
    // scene stays loaded.
    scene = engine.activeScene();
    red->material.color = {1.f, 0.f, 0.f, 1.f};
  }
  // Returns the renderer, not the object, because callers can reach the object and its transform
  // through it. Without a parent the box lands at the top of the scene.
  MeshRenderer* AddBox(const std::string& name, SceneObject* parent = nullptr) {
    SceneObject* o = scene->CreateObject(name, parent);
    auto* r = o->Attach<MeshRenderer>();
    r->mesh.asset = box;
    r->material.asset = red;
    return r;
  }
  // Runs a frame and then presents. A test that has to act between the two, such as one that draws
  // a debug line, calls RunFrame and Fill itself.
  void Present() {
    engine.RunFrame(1.f / 60.f);
    presenter.Present(engine, frame);
  }
};

TEST(ScenePresenter, OneDrawItemPerActiveEnabledMeshRendererAtItsPlacement) {
  PresenterWorld w;
  MeshRenderer* shown = w.AddBox("Shown");
  shown->transform().SetPosition({1.f, 2.f, 3.f});
  shown->transform().SetLocalScale({2.f, 2.f, 2.f});
  // From here each box fails one condition for being drawn: its object is off, its component is
  // off, its parent is off, or it has no mesh. Only Shown and Second remain.
  w.AddBox("Inactive")->object().Activate(false);
  w.AddBox("Disabled")->SetEnabled(false);
  SceneObject* hiddenParent = w.scene->CreateObject("HiddenParent");
  w.AddBox("UnderInactive", hiddenParent);
  // The box below keeps its own active flag. It drops out because an ancestor is off.
  hiddenParent->Activate(false);
  w.AddBox("NoMesh")->mesh.asset.reset();
  w.AddBox("Second");

  w.Present();
  ASSERT_EQ(w.frame.items.size(), 2u);
  EXPECT_EQ(w.renderer.LastFrameStats().drawItems, 2);
  // glm stores matrices by column, so column 3 is the position. Without a rotation, element [0][0]
  // is the x scale.
  EXPECT_EQ(glm::vec3(w.frame.items[0].world[3]), glm::vec3(1.f, 2.f, 3.f));
  EXPECT_FLOAT_EQ(w.frame.items[0].world[0][0], 2.f);
  EXPECT_EQ(w.renderer.MeshCount(), 1u) << "one GPU mesh for the shared box asset";

  // Switching flags changes the next frame only; the mesh is not made again.
  w.scene->FindPath("/Inactive")->Activate(true);
  // One box comes back as another goes, so the count stays at 2.
  shown->SetEnabled(false);
  w.Present();
  EXPECT_EQ(w.frame.items.size(), 2u);
  EXPECT_EQ(w.renderer.MeshCount(), 1u);
}

// A building: the batch draws its pieces, waiting switched off, as one piece set; what leaves the
// set's terms (another material, a renderer added later) draws on its own.
TEST(ScenePresenter, MeshBatchDrawsThePiecesBelowItAsOnePieceSet) {
  PresenterWorld w;
  SceneObject* building = w.scene->CreateObject("Building");
  // Attached before there are any pieces, so the batch has to gather them later and not at this
  // point.
  building->Attach<MeshBatch>();
  MeshRenderer* solid = w.AddBox("Solid", building);
  SceneObject* pieces = w.scene->CreateObject("Pieces", building);
  MeshRenderer* a = w.AddBox("A", pieces);
  MeshRenderer* b = w.AddBox("B", pieces);
  a->transform().SetPosition({4.f, 0.f, 0.f});
  // Switched off before the first Present, yet A and B still get places in the set, which
  // therefore has three entries from the start.
  pieces->Activate(false);
  w.AddBox("Outside");

  w.Present();
  ASSERT_EQ(w.frame.pieceSets.size(), 1u);
  EXPECT_EQ(w.renderer.PieceSetCount(), 1u);
  // The entries stand for Solid, A and B in that order. A piece keeps its index while its flag
  // changes, so index 1 is still A when its placement is read further down.
  EXPECT_EQ(w.frame.pieceSets[0].visible, (std::vector<std::uint8_t>{1, 0, 0}));
  EXPECT_EQ(w.frame.items.size(), 1u) << "only the box outside the batch is an item";

  solid->object().Activate(false);  // the building breaks: the solid gives way to its pieces
  pieces->Activate(true);
  w.Present();
  EXPECT_EQ(w.frame.pieceSets[0].visible, (std::vector<std::uint8_t>{0, 1, 1}));
  EXPECT_EQ(glm::vec3(w.frame.pieceSets[0].worlds[1][3]), glm::vec3(4.f, 0.f, 0.f));
  EXPECT_EQ(w.renderer.LastFrameStats().pieces, 2);

  auto glass = std::make_shared<MaterialAsset>();
  // The set draws with the material it was made with, so B leaves it: its flag turns 0 while its
  // place stays.
  b->material.asset = glass;
  w.AddBox("Late", building);
  w.Present();
  EXPECT_EQ(w.frame.pieceSets[0].visible, (std::vector<std::uint8_t>{0, 1, 0}));
  // The three are Outside, B and Late.
  EXPECT_EQ(w.frame.items.size(), 3u) << "the re-coloured piece and the late one draw on their own";
  EXPECT_EQ(w.renderer.PieceSetCount(), 1u) << "the set is made once";

  // Takes B and Late with it, as both sit below the building, and leaves only Outside.
  building->Activate(false);
  w.Present();
  EXPECT_TRUE(w.frame.pieceSets.empty());
  EXPECT_EQ(w.frame.items.size(), 1u);
}

TEST(ScenePresenter, MaterialVersionChangeUpdatesTheRenderersCopy) {
  PresenterWorld w;
  w.AddBox("A");
  w.AddBox("B");
  w.Present();
  const MaterialHandle handle = w.frame.items[0].material;
  EXPECT_EQ(w.frame.items[1].material, handle) << "one GPU material per asset";
  w.red->material.color = {0.f, 0.f, 1.f, 1.f};
  w.Present();
  // Editing the asset's colour is not enough. Whoever changes a material must also raise its
  // version, or the renderer keeps drawing the old copy.
  EXPECT_EQ(w.renderer.MaterialOf(handle).color.r, 1.f) << "no update without a version change";
  ++w.red->version;
  w.Present();
  // The copy is updated in place under the same handle, so nothing that holds the handle has to be
  // told.
  EXPECT_EQ(w.frame.items[0].material, handle);
  EXPECT_EQ(w.renderer.MaterialOf(handle).color, glm::vec4(0.f, 0.f, 1.f, 1.f));
}

TEST(ScenePresenter, ARendererWithItsShadowOffGetsAShadowlessTwinOfItsMaterial) {
  PresenterWorld w;
  w.AddBox("Casts");
  // Shares the red asset with the other box, so the shadow flag alone has to bring about the
  // second GPU material.
  w.AddBox("Glows")->castShadows = false;
  w.Present();
  const MaterialHandle casting = w.frame.items[0].material, shadowless = w.frame.items[1].material;
  EXPECT_NE(casting, shadowless);
  EXPECT_TRUE(w.renderer.MaterialOf(casting).castsShadow);
  EXPECT_FALSE(w.renderer.MaterialOf(shadowless).castsShadow);
  // Both follow the asset.
  w.red->material.color = {0.f, 1.f, 0.f, 1.f};
  // One step of the version must refresh both copies, and the shadowless one must not get its
  // shadow back in the process.
  ++w.red->version;
  w.Present();
  EXPECT_EQ(w.frame.items[1].material, shadowless);
  EXPECT_EQ(w.renderer.MaterialOf(casting).color, glm::vec4(0.f, 1.f, 0.f, 1.f));
  EXPECT_EQ(w.renderer.MaterialOf(shadowless).color, glm::vec4(0.f, 1.f, 0.f, 1.f));
  EXPECT_FALSE(w.renderer.MaterialOf(shadowless).castsShadow);
}

TEST(ScenePresenter, OutlineCoversTheObjectAndItsChildrenWhileOn) {
  PresenterWorld w;
  MeshRenderer* gun = w.AddBox("Gun");
  // Has no Outline of its own, so its outline and colour can only come from the Gun above it.
  w.AddBox("Barrel", &gun->object());
  w.AddBox("Other");
  auto* outline = gun->object().Attach<Outline>();
  outline->color = {0.f, 1.f, 0.f, 1.f};
  w.Present();
  ASSERT_EQ(w.frame.items.size(), 3u);
  EXPECT_TRUE(w.frame.items[0].outlined);
  EXPECT_TRUE(w.frame.items[1].outlined);
  EXPECT_EQ(w.frame.items[1].outlineColor, glm::vec4(0.f, 1.f, 0.f, 1.f));
  EXPECT_FALSE(w.frame.items[2].outlined);
  // The items are all still drawn, only without the outline.
  outline->Switch(false);
  w.Present();
  for (const DrawItem& item : w.frame.items) EXPECT_FALSE(item.outlined);
}

// The shadow map's radius spans the view where it meets the ground, and moves in steps: a camera
// that comes a little nearer keeps the same texel size (no crawling edges).
TEST(ScenePresenter, ShadowRadiusCoversTheViewInSteps) {
  PresenterWorld w;
  SceneObject* eye = w.scene->CreateObject("Eye");
  eye->Attach<Camera>()->fieldOfView = 60.f;
  // The eye stands at equal height and distance back, looking down at 45 degrees, so the origin is
  // height times the square root of 2 away.
  auto radiusFrom = [&](float height) {
    eye->transform().SetPosition({0.f, height, -height});
    eye->transform().LookAt({0.f, 0.f, 0.f});
    w.Present();
    return w.frame.light.shadowRadius;
  };
  for (float height : {20.f, 40.f, 60.f}) {
    // Half the height of the view at the origin: the distance times the tangent of half the
    // 60-degree angle. A height of 20 gives 28.28 * 0.577 = 16.33.
    const float halfHeight = height * std::sqrt(2.f) * std::tan(glm::radians(30.f));
    const float radius = radiusFrom(height);
    // The radius needs a margin of 15 percent over the view, and rounding up to the next step may
    // add at most 10 percent more. For a height of 20 that is between 18.78 and 20.66.
    EXPECT_GE(radius, halfHeight * 1.15f - 1e-3f) << "height " << height;
    EXPECT_LE(radius, halfHeight * 1.15f * 1.1f + 1e-3f) << "height " << height;
    // Coming half a percent nearer must stay within the same step, so the radius has to be exactly
    // equal and not just close.
    EXPECT_EQ(radiusFrom(height * 0.995f), radius) << "height " << height;
  }
}

// A batched building 20 high the camera circles, climbing as it goes, keeps one shadow volume
// round it (so the sun's view, and the kept shadow layer drawn from it, stays put); a close-up
// or a look away from the building keeps the camera's own, smaller, sphere.
TEST(ScenePresenter, ShadowVolumeStaysOnTheBuildingWhileTheCameraCirclesIt) {
  PresenterWorld w;
  SceneObject* building = w.scene->CreateObject("Building");
  building->Attach<MeshBatch>();
  // Ten slabs, each 2 high, with centres at 1, 3 and so on up to 19. Stacked they reach from 0 to
  // 20 and put the middle at 10.
  for (int floor = 0; floor < 10; ++floor) {
    MeshRenderer* piece = w.AddBox("Floor" + std::to_string(floor), building);
    piece->transform().SetPosition({0.f, floor * 2.f + 1.f, 0.f});
    piece->transform().SetLocalScale({12.f, 2.f, 12.f});
  }
  SceneObject* eye = w.scene->CreateObject("Eye");
  eye->Attach<Camera>()->fieldOfView = 60.f;
  auto lookFrom = [&](glm::vec3 at, glm::vec3 target) {
    eye->transform().SetPosition(at);
    eye->transform().LookAt(target);
    w.Present();
    return std::pair{w.frame.light.shadowCenter, w.frame.light.shadowRadius};
  };
  const auto [centre, radius] = lookFrom({30.f, 6.f, 0.f}, {0.f, 6.f, 0.f});
  EXPECT_NEAR(centre.y, 10.f, 1e-3f) << "the building's middle";
  // Half the diagonal of a 12 by 20 by 12 block: the square root of 688 is 26.23, so at least
  // 13.11. Anything smaller would leave corners outside the sphere.
  EXPECT_GE(radius, std::sqrt(12.f * 12.f * 2.f + 20.f * 20.f) * 0.5f) << "the whole building";
  // The eye stays 30 from the axis and climbs from 7.2 at the first angle to 18 at the last,
  // looking level at the axis each time.
  for (float angle : {0.4f, 1.3f, 2.6f, 4.f}) {
    const glm::vec3 at(30.f * std::cos(angle), 6.f + angle * 3.f, 30.f * std::sin(angle));
    const auto [c, r] = lookFrom(at, {0.f, at.y, 0.f});
    // Exact equality is the point: even a tiny shift of the sphere would move the sun's view and
    // cost a redraw of the kept layer.
    EXPECT_EQ(c, centre) << "angle " << angle;
    EXPECT_EQ(r, radius) << "angle " << angle;
  }
  // The target is only about 2.24 away, so the view covers a small part of the building.
  const auto [closeCentre, closeRadius] = lookFrom({8.f, 5.f, 0.f}, {6.f, 4.f, 0.f});
  EXPECT_LT(closeRadius, radius) << "a close-up keeps its sharper sphere";
  // Same place as the first view, but facing the other way, so only the direction can be what
  // moves the sphere off the building.
  const auto [awayCentre, awayRadius] = lookFrom({30.f, 6.f, 0.f}, {80.f, 0.f, 0.f});
  EXPECT_GT(glm::length(awayCentre - centre), radius) << "a look away from the building";
}

TEST(ScenePresenter, CameraParticlesDebugLinesAndUi) {
  PresenterWorld w;
  SceneObject* eye = w.scene->CreateObject("Eye");
  eye->transform().SetPosition({0.f, 10.f, -20.f});
  eye->transform().LookAt({0.f, 0.f, 0.f});
  eye->Attach<Camera>()->fieldOfView = 45.f;
  auto* sparks = w.scene->CreateObject("Sparks")->Attach<ParticleSystem>();
  // With the steady rate at 0, the burst of 12 is the only source of particles and the count below
  // is exact.
  sparks->rateOverTime = 0.f;
  sparks->bursts = {{.time = 0.f, .count = 12}};
  // Fading out to alpha 0 ties a particle's colour to its age, so the comparison with ColorAt
  // would catch a presenter that just passed on the start colour.
  sparks->colorOverLifeEnd = {1.f, 1.f, 1.f, 0.f};
  sparks->Play();  // it played on being added, before the burst was set
  SceneObject* canvas = w.scene->CreateObject("Canvas");
  canvas->Attach<Canvas>();
  w.scene->CreateObject("Bar", canvas)->Attach<Image>()->SetFillAmount(0.5f);

  w.engine.SetDebugDraw(true);
  // The frame runs first, then the line is drawn, then Fill is called directly. The helper Present
  // would run another frame between the line and the filling.
  w.engine.RunFrame(1.f / 60.f);
  w.engine.DrawDebugLine({0.f, 0.f, 0.f}, {0.f, 0.f, 4.f}, Color(1.f, 0.f, 0.f, 1.f));
  w.presenter.Fill(w.engine, w.frame);

  EXPECT_FLOAT_EQ(w.frame.camera.verticalFovDegrees, 45.f);
  EXPECT_EQ(w.frame.camera.position, glm::vec3(0.f, 10.f, -20.f));
  // The shadow sphere sits where the view meets the ground.
  EXPECT_NEAR(w.frame.light.shadowCenter.y, 0.f, 1e-3f);
  // The eye looks from (0, 10, -20) at the origin, so its line of sight reaches the ground at z 0.
  EXPECT_NEAR(w.frame.light.shadowCenter.z, 0.f, 1e-3f);

  ASSERT_EQ(w.frame.particles.size(), 1u);
  ASSERT_EQ(w.frame.particles[0].particles.size(), 12u);
  const LiveParticle& first = sparks->particles()[0];
  EXPECT_FLOAT_EQ(w.frame.particles[0].particles[0].color.a, sparks->ColorAt(first.age, first.lifetime).a);

  ASSERT_EQ(w.frame.items.size(), 1u) << "the debug line";
  // A line is drawn as a box stretched along z: 4 long, with its centre halfway at z 2.
  EXPECT_NEAR(glm::length(glm::vec3(w.frame.items[0].world[2])), 4.f, 1e-4f) << "stretched along the line";
  EXPECT_NEAR(w.frame.items[0].world[3].z, 2.f, 1e-4f);

  // The bar is the one element. The canvas that holds it does not count.
  EXPECT_EQ(w.presenter.lastStats().uiElements, 1);
  EXPECT_GT(w.frame.ui.TriangleCount(), 0u);
}

// Draws the same line as the test before, but with debug drawing left off. The line must stay out
// of the items and still be in the engine's list.
TEST(ScenePresenter, DebugLinesShowOnlyInTheDebugDrawLayer) {
  PresenterWorld w;
  w.engine.RunFrame(1.f / 60.f);
  w.engine.DrawDebugLine({0.f, 0.f, 0.f}, {0.f, 0.f, 4.f}, Color(1.f, 0.f, 0.f, 1.f));
  w.presenter.Fill(w.engine, w.frame);
  EXPECT_TRUE(w.frame.items.empty()) << "a sight line in the player's view";
  EXPECT_EQ(w.engine.debugLines().size(), 1u) << "kept for the debug-draw layer";
}

// A health bar on a world canvas: frame and fill become boxes in the scene at the canvas, the fill
// cut to its amount from its origin and nearer the camera than its frame; nothing on the screen UI.
TEST(ScenePresenter, WorldCanvasImagesAreDrawnInTheSceneWithTheFillNearerTheCamera) {
  PresenterWorld w;
  SceneObject* eye = w.scene->CreateObject("Eye");
  eye->transform().SetPosition({0.f, 2.f, -5.f});
  eye->Attach<Camera>();
  SceneObject* canvasObject = w.scene->CreateObject("BarCanvas");
  canvasObject->transform().SetPosition({0.f, 2.f, 0.f});
  auto* canvas = canvasObject->Attach<Canvas>();
  canvas->worldSpace = true;
  canvas->worldSize = {200.f, 20.f};
  // Divides the canvas size into scene units: 200 / 200 = 1 wide and 20 / 200 = 0.1 high.
  canvas->pixelsPerUnit = 200.f;  // 1 x 0.1 units
  for (const char* name : {"Frame", "Fill"}) {
    SceneObject* o = w.scene->CreateObject(name, canvasObject);
    o->Attach<Image>();
    // The rect is looked up and not attached, so it has to exist by the time the Image is on the
    // object. Both images get the full canvas size, and only the fill amount makes them differ.
    o->Find<UiRect>()->SetSize({200.f, 20.f});
  }
  auto* fill = w.scene->FindPath("/BarCanvas/Fill")->Find<Image>();
  fill->imageType = ImageType::Filled;
  fill->SetFillAmount(0.7f);
  w.engine.RunFrame(1.f / 60.f);
  w.presenter.Fill(w.engine, w.frame);

  // Images on a world canvas count as items in the scene, so they must not be drawn on the screen
  // a second time.
  EXPECT_EQ(w.presenter.lastStats().uiElements, 0);
  ASSERT_EQ(w.frame.items.size(), 2u);
  const glm::mat4& frameBox = w.frame.items[0].world;
  const glm::mat4& fillBox = w.frame.items[1].world;
  EXPECT_NEAR(glm::length(glm::vec3(frameBox[0])), 1.f, 1e-5f);
  EXPECT_NEAR(glm::length(glm::vec3(fillBox[0])), 0.7f, 1e-5f);
  EXPECT_NEAR(frameBox[3].y, 2.f, 1e-5f);
  // The left edge is at -0.5 and the fill is 0.7 wide, so its centre lies at -0.5 + 0.35 = -0.15.
  // A fill that shrank about its middle would sit at 0.
  EXPECT_NEAR(fillBox[3].x, -0.5f + 0.35f, 1e-5f) << "filled from the left pixel edge, the canvas's -x";
  // The eye is at z -5, so the smaller z is the nearer one. At equal depth the two boxes would
  // fight over the same pixels.
  EXPECT_LT(fillBox[3].z, frameBox[3].z) << "the fill lies nearer the camera than its frame";
}

TEST(ScenePresenter, ParticleMaterialTintsDiscsAndCubeLookDrawsShadedCubes) {
  PresenterWorld w;
  auto glass = std::make_shared<MaterialAsset>();
  glass->material.color = {0.5f, 1.f, 1.f, 1.f};
  // Both systems get the same burst, colours and material, so the look is the only difference
  // between them.
  auto makeBurst = [&](const char* name, ParticleLook look) {
    auto* p = w.scene->CreateObject(name)->Attach<ParticleSystem>();
    p->rateOverTime = 0.f;
    p->bursts = {{.time = 0.f, .count = 5}};
    p->startSize = 0.25f;
    p->startColor = {1.f, 0.5f, 1.f, 1.f};
    p->look = look;
    p->material.asset = glass;
    p->Play();
    return p;
  };
  makeBurst("Sparks", ParticleLook::Billboard);
  const ParticleSystem* shards = makeBurst("Shards", ParticleLook::Cube);
  w.engine.RunFrame(1.f / 60.f);
  w.presenter.Fill(w.engine, w.frame);

  ASSERT_EQ(w.frame.particles.size(), 1u) << "only the disc system is a particle batch";
  // The start colour times the material, channel by channel: 1 * 0.5, 0.5 * 1, 1 * 1 and 1 * 1.
  EXPECT_EQ(w.frame.particles[0].particles[0].color, glm::vec4(0.5f, 0.5f, 1.f, 1.f));

  ASSERT_EQ(w.presenter.lastStats().particleCubes, 5);
  ASSERT_EQ(w.frame.items.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    const DrawItem& cube = w.frame.items[i];
    // The cubes come in the order of the system's particles, so one index serves for both lists.
    EXPECT_NEAR(glm::distance(glm::vec3(cube.world[3]), shards->particles()[i].position), 0.f, 1e-5f);
    EXPECT_NEAR(glm::length(glm::vec3(cube.world[0])), 0.25f, 1e-5f) << "scaled to the particle's size";
    const Material& m = w.renderer.MaterialOf(cube.material);
    EXPECT_NEAR(m.color.r, 0.5f, 0.02f);
    EXPECT_NEAR(m.color.g, 0.5f, 0.02f);
    EXPECT_FALSE(m.castsShadow) << "moving debris must not redraw the kept shadow map";
  }
  // Particles of equal tint share one material, so a burst does not create a GPU material for each
  // cube.
  EXPECT_EQ(w.frame.items[0].material, w.frame.items[4].material) << "same tint, one material";

  // A changed base material reaches the cubes' copies.
  glass->material.color = {1.f, 0.f, 0.f, 1.f};
  ++glass->version;
  // No frame runs in between, so the particles are the same as before and only the raised version
  // can change the cubes.
  w.presenter.Fill(w.engine, w.frame);
  // The new base has no green, and 0 * 0.5 stays 0. The copies made for the tints must follow the
  // asset as plain ones do.
  EXPECT_NEAR(w.renderer.MaterialOf(w.frame.items[0].material).color.g, 0.f, 1e-6f);
}

TEST(ScenePresenter, ShowcaseGivesOneItemPerMeshRendererAndItsUi) {
  testing::Showcase showcase;
  ASSERT_TRUE(showcase.ok()) << showcase.error;
  // Lets the scene run for a while before it is presented, so its particle systems have had time
  // to emit.
  showcase.Frames(20);
  NullRenderer renderer;
  ScenePresenter presenter(renderer);
  FrameDescription frame;
  presenter.Present(*showcase.engine, frame);
  const auto renderers = showcase.engine->activeScene()->FindComponents<MeshRenderer>();
  // A lower bound, so that the equality below cannot pass on a scene that loaded nearly empty.
  EXPECT_GE(renderers.size(), 300u);
  // Holds only while each renderer in the scene is drawn on its own and nothing else adds items. A
  // batch, a cube particle system or a debug line in the showcase would break it.
  EXPECT_EQ(frame.items.size(), renderers.size());
  // At least 300 renderers share three meshes, which shows that the copies are made per asset here
  // too.
  EXPECT_EQ(renderer.MeshCount(), 3u) << "box, plane and cylinder";
  EXPECT_EQ(frame.particles.size(), 2u) << "sparks and smoke";
  EXPECT_GT(renderer.LastFrameStats().uiTriangles, 100);
  EXPECT_EQ(renderer.LastFrameStats().outlined, 1);
}

}  // namespace
}  // namespace gf::engine
