// Which elements a press finds, in which order, and when a press and release make a click.
#include "engine/ui/ui_raycast.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_input_system.h"
#include "tests/core/test_support.h"

namespace gf::engine {
namespace {

// A scene with a canvas, a full-screen panel, and a button with a label in the middle.
struct UiScene : testing::LiveScene {
  SceneObject* canvas = nullptr;
  SceneObject* panel = nullptr;
  SceneObject* buttonObject = nullptr;
  SceneObject* label = nullptr;

  UiScene() {
    canvas = scene->CreateObject("Canvas");
    canvas->Attach<Canvas>();
    panel = Element("Panel", canvas, {1080, 1920});
    buttonObject = Element("Button", canvas, {300, 120});
    buttonObject->Attach<Button>();
    label = scene->CreateObject("Label", buttonObject);
    label->Attach<Text>()->SetText("PLAY");
  }
  SceneObject* Element(const char* name, SceneObject* parent, glm::vec2 size) {
    SceneObject* o = scene->CreateObject(name, parent);
    o->Attach<Image>();
    o->Find<UiRect>()->size = size;
    return o;
  }
  std::vector<std::string> NamesAt(glm::vec2 p) {
    std::vector<std::string> names;
    for (const UiHit& h : UiRaycastAll(engine, p)) names.push_back(h.object->name());
    return names;
  }
};

// InputState::BeginFrame clears the frame's edges at the start of RunFrame, so tests feed
// through a system that runs before the UI's.
class ScriptedPointer : public EngineSystem {
 public:
  struct Event {
    enum Kind { Down, Move, Up } kind;
    glm::vec2 p;
  };
  std::vector<Event> next;
  void OnBeginFrame(Engine& e) override {
    for (const Event& ev : next) {
      if (ev.kind == Event::Down) e.input().PointerDown(ev.p);
      if (ev.kind == Event::Move) e.input().PointerMove(ev.p);
      if (ev.kind == Event::Up) e.input().PointerUp();
    }
    next.clear();
  }
};

TEST(UiRaycast, TopmostFirstChildrenAboveParentsLaterSiblingsAbove) {
  UiScene s;
  glm::vec2 centre{540, 960};
  EXPECT_EQ(s.NamesAt(centre), (std::vector<std::string>{"Label", "Button", "Panel"}));
  // Outside the button only the panel is hit; outside the screen nothing.
  EXPECT_EQ(s.NamesAt({100, 100}), (std::vector<std::string>{"Panel"}));
  EXPECT_TRUE(s.NamesAt({-5, 100}).empty());
}

TEST(UiRaycast, SkipsNonTargetsInactiveAndDisabledElements) {
  UiScene s;
  glm::vec2 centre{540, 960};
  s.label->Find<Text>()->receivesPointer = false;
  EXPECT_EQ(s.NamesAt(centre), (std::vector<std::string>{"Button", "Panel"}));
  s.panel->Find<Image>()->SetEnabled(false);
  EXPECT_EQ(s.NamesAt(centre), (std::vector<std::string>{"Button"}));
  s.buttonObject->Activate(false);  // takes its label with it
  EXPECT_TRUE(s.NamesAt(centre).empty());
}

TEST(UiRaycast, HigherCanvasSortOrderIsAboveRegardlessOfSceneOrder) {
  UiScene s;
  SceneObject* overlay = s.scene->CreateObject("Overlay");
  overlay->Attach<Canvas>()->sortOrder = -1;
  s.Element("Back", overlay, {1080, 1920});
  EXPECT_EQ(s.NamesAt({540, 960}).back(), "Back");
  overlay->Find<Canvas>()->sortOrder = 5;
  EXPECT_EQ(s.NamesAt({540, 960}).front(), "Back");
  // Equal orders keep scene order: the later canvas is above.
  overlay->Find<Canvas>()->sortOrder = 0;
  EXPECT_EQ(s.NamesAt({540, 960}).front(), "Back");
}

TEST(UiRaycast, ButtonScaledToZeroIsNotHitUntilItPopsIn) {
  UiScene s;
  s.buttonObject->transform().SetLocalScale({0.f, 0.f, 1.f});
  EXPECT_EQ(s.NamesAt({560, 960}), (std::vector<std::string>{"Panel"}));
  s.buttonObject->transform().SetLocalScale({1.f, 1.f, 1.f});
  EXPECT_EQ(s.NamesAt({560, 960}).front(), "Label");
}

// Press and release through the real frame loop, with a scripted pointer system added before
// the UI input system.
struct Clicks : ::testing::Test {
  testing::LiveScene s;
  ScriptedPointer* pointer = nullptr;
  Button* button = nullptr;
  SceneObject* buttonObject = nullptr;
  int clicks = 0;

  void SetUp() override {
    pointer = s.engine.AddSystem(std::make_unique<ScriptedPointer>());
    s.engine.AddSystem(std::make_unique<UiInputSystem>());
    SceneObject* canvas = s.scene->CreateObject("Canvas");
    canvas->Attach<Canvas>();
    SceneObject* panel = s.scene->CreateObject("Panel", canvas);
    panel->Attach<Image>()->rect()->size = {1080, 1920};
    buttonObject = s.scene->CreateObject("Button", canvas);
    buttonObject->Attach<Image>()->rect()->size = {300, 120};
    button = buttonObject->Attach<Button>();
    button->AddClickListener([this] { ++clicks; });
    s.scene->CreateObject("Label", buttonObject)->Attach<Text>();
  }
  void Frame(std::vector<ScriptedPointer::Event> events) {
    pointer->next = std::move(events);
    s.Frames(1);
  }
  using E = ScriptedPointer::Event;
};

TEST_F(Clicks, PressAndReleaseOnTheSameButtonClicksOnce) {
  Frame({{E::Down, {540, 960}}});
  EXPECT_TRUE(button->isPressed());
  EXPECT_EQ(clicks, 0);
  Frame({{E::Move, {560, 970}}});
  Frame({{E::Up, {}}});
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->isPressed());
  Frame({});
  EXPECT_EQ(clicks, 1);
}

TEST_F(Clicks, PressOnTheLabelClicksTheButtonAboveIt) {
  // The label is the topmost hit; the click goes to the nearest button above it.
  Frame({{E::Down, {540, 960}}, {E::Up, {}}});
  EXPECT_EQ(clicks, 1);
}

TEST_F(Clicks, ReleaseElsewhereOrPressElsewhereDoesNotClick) {
  Frame({{E::Down, {540, 960}}});
  Frame({{E::Move, {100, 100}}});
  EXPECT_FALSE(button->isPressed()) << "the pressed look leaves with the pointer";
  Frame({{E::Up, {}}});
  EXPECT_EQ(clicks, 0);
  // Pressed on the panel, released on the button: no click either.
  Frame({{E::Down, {100, 100}}});
  Frame({{E::Move, {540, 960}}});
  Frame({{E::Up, {}}});
  EXPECT_EQ(clicks, 0);
}

TEST_F(Clicks, NonInteractableOrHiddenButtonDoesNotClick) {
  button->SetInteractable(false);
  Frame({{E::Down, {540, 960}}, {E::Up, {}}});
  EXPECT_EQ(clicks, 0);
  // Made non-interactable while held.
  button->SetInteractable(true);
  Frame({{E::Down, {540, 960}}});
  button->SetInteractable(false);
  Frame({{E::Up, {}}});
  EXPECT_EQ(clicks, 0);
  // Hidden while held.
  button->SetInteractable(true);
  Frame({{E::Down, {540, 960}}});
  buttonObject->Activate(false);
  Frame({{E::Up, {}}});
  EXPECT_EQ(clicks, 0);
}

TEST_F(Clicks, PressedAndDisabledLooksTintTheTargetImageOnly) {
  Image* image = buttonObject->Find<Image>();
  image->SetColor({1.f, 0.5f, 0.2f, 1.f});
  Frame({{E::Down, {540, 960}}});
  EXPECT_EQ(image->tint(), button->pressedTint);
  EXPECT_LT(image->DrawColor().r, 1.f);
  EXPECT_EQ(image->GetColor(), Color(1.f, 0.5f, 0.2f, 1.f)) << "the designer's colour is untouched";
  Frame({{E::Up, {}}});
  EXPECT_EQ(image->tint(), button->normalTint);
  button->interactable = false;  // set as a plain field: the look follows by the end of the frame
  Frame({});
  EXPECT_EQ(image->tint(), button->disabledTint);
}

TEST_F(Clicks, ListenersRunInOrderAndAListenerMayAddAnother) {
  std::vector<int> order;
  button->RemoveAllListeners();
  button->AddClickListener([&] { order.push_back(1); });
  button->AddClickListener([&] {
    order.push_back(2);
    button->AddClickListener([&] { order.push_back(3); });
  });
  button->Click();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  button->Click();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2, 3}));
}

// A component whose method a button binds to from data.
class ClickCounter : public Component {
  GF_COMPONENT(ClickCounter)
 public:
  int count = 0;
  void Count() { ++count; }
};
void ClickCounter::Reflect(TypeBuilder<ClickCounter>& t) {
  t.Method("Count", &ClickCounter::Count);
}

TEST_F(Clicks, DataBindingCallsAReflectedMethodAndBadBindingsAreReported) {
  SceneObject* manager = s.scene->CreateObject("Manager");
  auto* counter = manager->Attach<ClickCounter>();
  button->clickActions.push_back({manager, "ClickCounter", "Count"});
  button->clickActions.push_back({manager, "ClickCounter", "Missing"});
  button->clickActions.push_back({manager, "Nothing", "Count"});
  Button* fresh = s.scene->CreateObject("Other")->Attach<Button>();
  fresh->clickActions = button->clickActions;
  s.Frames(1);  // OnStart checks the bindings
  int reports = 0;
  for (const std::string& line : s.engine.log().lines())
    if (line.rfind("ui: button /Other", 0) == 0) ++reports;
  EXPECT_EQ(reports, 2);
  fresh->Click();
  EXPECT_EQ(counter->count, 1);
  EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace gf::engine
