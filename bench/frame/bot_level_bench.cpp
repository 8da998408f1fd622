// The heaviest level played by the bot from the first press to the win, headless (nothing drawn):
// every frame's logic and physics timed and split by phase, beside the 4 ms budget, and the
// physics of the same steps beside the time Bullet spent on its own stepping in them.
//
//   build/release/bench/frame/bot_level_bench                 # the tenth level (build index 12)
//   GF_BENCH_SCENE=11 build/release/bench/frame/bot_level_bench
//   build/release/bench/frame/bot_level_bench --timeline      # also each shot, kill and dear frame
//   valgrind --tool=callgrind --toggle-collect='*MeasuredFrame*' build/release/bench/frame/bot_level_bench
//   bench/frame/share_instructions.sh   # the share in instructions, under callgrind (below)
//
// GF_BENCH_ROUNDS=N plays the two in turn N times and prints the least of each side (the wall
// clock of a shared machine). GF_BENCH_PLAY=played or =bare plays only the game as played or only the bare
// anchor's play (the instruction count takes each under callgrind on its own); GF_BENCH_FRAMES=N ends each
// play after N frames of play, for a shorter game under callgrind (both plays end at the same frame).
//
// A frame's logic and physics is the whole frame less the bot (it stands in for the player's
// finger). The engine's physics is the physics system's fixed step (bringing bodies in line with
// their objects, the step, the enter events, reading bodies back) less the game's contact and
// trigger handlers; Bullet's own time is its whole stepSimulation less the engine's tick inside it
// (bullet_step_clock.h). The goal's anchor is a second play of the same game with Bullet's own
// narrowphase for every pair, as a bare Bullet world would step it (GF_BENCH_BARE_NARROWPHASE=1
// runs that play alone).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_brief.h"
#include "bench/frame/bullet_step_clock.h"
#include "engine/app/app.h"
#include "engine/app/app_options.h"
#include "engine/app/app_setup.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "game/bot/player_bot.h"
#include "game/destruction/multiplier_object.h"
#include "game/flow/enemy_manager.h"
#include "game/flow/game_manager.h"
#include "game/gatefire_setup.h"

namespace {
using namespace gf::engine;
using Clock = std::chrono::steady_clock;

constexpr float kFrameSeconds = 1.f / 60.f;
constexpr double kBudgetMs = 4.0;
constexpr double kShareGoal = 1.15;
constexpr int kLimitFrames = 100 * 60;  // the bot's test allows 90 s

double Ms(double seconds) {
  return seconds * 1e3;
}

// The bot, timed: its look-ups and rays are the player's, not the game's.
class TimedBot : public EngineSystem {
 public:
  TimedBot() : bot_(gf::game::bot::PlayerBotDef{}) {}
  void OnBeginFrame(Engine& engine) override {
    const Clock::time_point start = Clock::now();
    bot_.OnBeginFrame(engine);
    seconds_ = std::chrono::duration<double>(Clock::now() - start).count();
  }
  const gf::game::bot::PlayerBot& bot() const { return bot_; }
  double seconds() const { return seconds_; }

 private:
  gf::game::bot::PlayerBot bot_;
  double seconds_ = 0.0;
};

// Stands between the physics world and the physics system to time the game's handlers of the
// step's enter events and to tell passes through a gate from other trigger entries.
class TimedEvents : public ContactListener {
 public:
  TimedEvents(PhysicsSystem& physics, Scene& scene)
      // The system is the world's listener through a private base; the cast reaches it.
      : physics_(physics), system_((ContactListener*)&physics) {
    std::vector<Collider*> colliders;
    for (gf::game::MultiplierObject* gate : scene.FindComponents<gf::game::MultiplierObject>()) {
      colliders.clear();
      gate->object().FindAllInChildren<Collider>(colliders, true);
      for (Collider* c : colliders) gateColliders_.push_back(c);
    }
    physics_.world().SetContactListener(this);
  }
  ~TimedEvents() override { physics_.world().SetContactListener(system_); }

  void OnContactEnter(const CollisionEvent& event) override {
    const Clock::time_point start = Clock::now();
    system_->OnContactEnter(event);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    ++contacts;
  }
  void OnTriggerEntry(const CollisionEvent& event) override {
    const Clock::time_point start = Clock::now();
    system_->OnTriggerEntry(event);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    ++triggers;
    if (event.selfIsTrigger &&
        std::find(gateColliders_.begin(), gateColliders_.end(), event.selfUserData) != gateColliders_.end())
      ++gatePasses;
  }

  double seconds = 0.0;
  int contacts = 0, triggers = 0, gatePasses = 0;

 private:
  PhysicsSystem& physics_;
  ContactListener* system_;
  std::vector<const void*> gateColliders_;
};

struct FrameRecord {
  int frame = 0;
  double gameSeconds = 0.0;
  double totalMs = 0.0;  // logic and physics: the frame less the bot
  double hooksMs = 0.0, physicsMs = 0.0, handlersMs = 0.0, bulletMs = 0.0, tickMs = 0.0;
  double bulletInternalMs = 0.0, bulletOuterMs = 0.0, nearCallbackMs = 0.0;
  double collisionMs = 0.0, solverMs = 0.0;
  double updateMs = 0.0, routinesMs = 0.0, lateMs = 0.0, endMs = 0.0;
  int steps = 0, shots = 0, gatePasses = 0, triggers = 0, contacts = 0, kills = 0;
  int bodies = 0, bodiesAdded = 0, awake = 0, touching = 0;
};

// Kept out of line so a profiler can be told to look at the measured frames only.
[[gnu::noinline]] void MeasuredFrame(Engine& engine) {
  engine.RunFrame(kFrameSeconds);
}

std::string Describe(const FrameRecord& r) {
  char line[512];
  std::snprintf(line, sizeof line,
                "frame %d (%.1f s): %.2f ms = physics %.2f (Bullet %.2f, engine's tick %.2f) + contact and "
                "trigger handlers %.2f + physics-step hooks %.2f + OnFrame %.2f + routines and tweens %.2f + "
                "late %.2f + end of frame %.2f; %d step%s, %d shot%s, %d gate passes, %d trigger and %d "
                "contact entries, %d kill%s, %d bodies (%+d), %d awake, %d touching pairs",
                r.frame, r.gameSeconds, r.totalMs, r.physicsMs - r.handlersMs, r.bulletMs, r.tickMs,
                r.handlersMs, r.hooksMs, r.updateMs, r.routinesMs, r.lateMs, r.endMs, r.steps,
                r.steps == 1 ? "" : "s", r.shots, r.shots == 1 ? "" : "s", r.gatePasses, r.triggers,
                r.contacts, r.kills, r.kills == 1 ? "" : "s", r.bodies, r.bodiesAdded, r.awake, r.touching);
  return line;
}

// GF_BENCH_FRAMES: frames of play after which each play ends (0: the whole game).
int PlayFramesWanted() {
  const char* wanted = std::getenv("GF_BENCH_FRAMES");
  return wanted ? std::max(0, std::atoi(wanted)) : 0;
}

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(q * values.size()))];
}

// What one play of the level gives the run's last lines.
struct PlayTotals {
  std::string result;  // the bot's line
  bool won = false;
  double engineMs = 0.0;     // the engine's physics, Bullet's stepping inside it included
  double bulletOwnMs = 0.0;  // Bullet's own stepping
};

// The bot plays the level once in a fresh engine. `bareNarrowphase`: every pair whose bounds meet
// goes to Bullet's own narrowphase, as in a bare Bullet world. `report`: the figures of the play.
int PlayOnce(bool bareNarrowphase, bool timeline, bool report, PlayTotals& play) {
  const char* sceneChoice = std::getenv("GF_BENCH_SCENE");
  const int limitFrames = gf::bench::Brief() ? 300 : kLimitFrames;
  const int playFrames = PlayFramesWanted();
  const std::string settings = "/tmp/gf_bot_level_bench_" + std::to_string(getpid()) + ".db";
  AppOptions options;
  options.headless = true;
  options.scene = sceneChoice ? sceneChoice : "12";
  options.settingsPath = settings;
  Engine engine(EngineConfig{.seed = 7, .assetRoot = GF_ASSET_DIR, .echoLog = false});
  std::string error;
  const AppHooks hooks{.setUp = [](Engine& e, const AppOptions&) { gf::game::SetUpGatefire(e); }};
  if (!SetUpEngine(engine, options, hooks, error)) {
    std::fprintf(stderr, "bot_level_bench: %s\n", error.empty() ? "the level did not load" : error.c_str());
    return 2;
  }
  TimedBot* timed = engine.AddSystem(std::make_unique<TimedBot>());
  const gf::game::bot::PlayerBot& bot = timed->bot();
  engine.RunFrame(kFrameSeconds);  // the scene starts
  PhysicsSystem* physics = PhysicsSystem::Of(engine);
  Scene* scene = engine.activeScene();
  if (!physics || !scene) {
    std::fprintf(stderr, "bot_level_bench: no physics or no scene\n");
    return 2;
  }
  TimedEvents events(*physics, *scene);
  // GF_BENCH_SWEEP_CHECK=1: every fast body swept through its own pairs is also swept through the
  // broadphase trees, and the two compared (the figures then include the extra sweeps).
  const bool sweepCheck = std::getenv("GF_BENCH_SWEEP_CHECK") != nullptr;
  physics->world().SetFastSweepCheck(sweepCheck);
  physics->world().SetNarrowphaseShortcuts(!bareNarrowphase);
  gf::bench::BulletStepClock bullet(physics->world());
  bullet.Take();

  std::vector<FrameRecord> records;
  int shotsBefore = 0, killsBefore = 0, bodiesBefore = physics->world().GetStats().bodies;
  bool playing = false;
  for (int f = 0; f < limitFrames && bot.results().empty(); ++f) {
    if (playFrames > 0 && static_cast<int>(records.size()) >= playFrames) break;
    events.seconds = 0.0;
    events.contacts = events.triggers = events.gatePasses = 0;
    MeasuredFrame(engine);
    const gf::game::GameManager* game = gf::game::GameManager::instance.get();
    const FrameCost& cost = engine.lastFrameCost();
    const gf::bench::BulletStepTimes steps = bullet.Take();
    // From the first press on: the start screen before it is not play.
    playing = playing || (game && game->currentGameState == gf::game::GameStates::InGame);
    if (!playing) continue;
    const PhysicsWorldStats stats = physics->world().GetStats();
    const gf::game::EnemyManager* enemies = gf::game::EnemyManager::instance.get();
    const int kills = enemies ? enemies->killedEnemy : 0;
    FrameRecord r;
    r.frame = static_cast<int>(engine.time().framesDone);
    r.gameSeconds = engine.time().elapsed;
    r.totalMs = Ms(cost.frameSeconds - timed->seconds());
    r.hooksMs = Ms(cost.physicsHookSeconds);
    r.physicsMs = Ms(cost.fixedStepSeconds - cost.physicsHookSeconds);
    r.handlersMs = Ms(events.seconds);
    r.bulletMs = Ms(steps.ownSeconds);
    r.tickMs = Ms(steps.tickSeconds);
    r.nearCallbackMs = Ms(steps.nearCallbackSeconds);
    r.bulletInternalMs = Ms(steps.internalStepSeconds);
    r.bulletOuterMs = Ms(steps.outerLoopsSeconds);
    r.collisionMs = Ms(steps.collisionSeconds);
    r.solverMs = Ms(steps.solverSeconds);
    r.updateMs = Ms(cost.updateSeconds);
    r.routinesMs = Ms(cost.routineSeconds);
    r.lateMs = Ms(cost.lateSeconds);
    r.endMs = Ms(cost.endSeconds);
    r.steps = cost.fixedSteps;
    r.shots = bot.shotsThisLevel() - shotsBefore;
    r.gatePasses = events.gatePasses;
    r.triggers = events.triggers;
    r.contacts = events.contacts;
    r.kills = kills - killsBefore;
    r.bodies = stats.bodies;
    r.bodiesAdded = stats.bodies - bodiesBefore;
    r.awake = stats.awakeBodies;
    r.touching = stats.touchingPairs;
    shotsBefore = bot.shotsThisLevel();
    killsBefore = kills;
    bodiesBefore = stats.bodies;
    if (timeline && (r.shots || r.kills || r.totalMs > kBudgetMs)) std::printf("  %s\n", Describe(r).c_str());
    records.push_back(r);
  }
  std::filesystem::remove(settings);

  const bool cut = playFrames > 0 && bot.results().empty() && static_cast<int>(records.size()) >= playFrames;
  const std::string result = !bot.results().empty() ? gf::game::bot::ReportLine(bot.results().front())
                             : cut                  ? "bot: cut after " + std::to_string(playFrames) +
                                         " frames of play (GF_BENCH_FRAMES), " +
                                         std::to_string(bot.shotsThisLevel()) + " shots"
                                   : "not over after " + std::to_string(limitFrames) + " frames";
  std::printf("%s%s%s\n", result.c_str(), gf::bench::Brief() ? " (brief run: figures mean nothing)" : "",
              bareNarrowphase ? " (Bullet's own narrowphase for every pair)" : "");
  play.result = result;
  play.won = !bot.results().empty() && bot.results().front().won;
  if (records.empty()) return bot.results().empty() && !gf::bench::Brief() ? 1 : 0;
  play.won = play.won || cut;  // a shortened game is judged by its figures alone

  std::vector<double> totals;
  double physicsEngine = 0.0, bulletOwn = 0.0, tick = 0.0, collision = 0.0, solver = 0.0, handlers = 0.0;
  double bulletInternal = 0.0, bulletOuter = 0.0, nearCallback = 0.0;
  double hookTime = 0.0, update = 0.0, routines = 0.0, late = 0.0, end = 0.0, all = 0.0;
  int steps = 0, passes = 0, peakBodies = 0, peakAwake = 0;
  for (const FrameRecord& r : records) {
    totals.push_back(r.totalMs);
    physicsEngine += r.physicsMs - r.handlersMs;
    bulletOwn += r.bulletMs;
    bulletInternal += r.bulletInternalMs;
    bulletOuter += r.bulletOuterMs;
    tick += r.tickMs;
    nearCallback += r.nearCallbackMs;
    collision += r.collisionMs;
    solver += r.solverMs;
    handlers += r.handlersMs;
    hookTime += r.hooksMs;
    update += r.updateMs;
    routines += r.routinesMs;
    late += r.lateMs;
    end += r.endMs;
    all += r.totalMs;
    steps += r.steps;
    passes += r.gatePasses;
    peakBodies = std::max(peakBodies, r.bodies);
    peakAwake = std::max(peakAwake, r.awake);
  }
  const double p50 = Quantile(totals, 0.5), p99 = Quantile(totals, 0.99);
  const auto worst =
      std::max_element(records.begin(), records.end(),
                       [](const FrameRecord& a, const FrameRecord& b) { return a.totalMs < b.totalMs; });
  const int over =
      static_cast<int>(std::count_if(totals.begin(), totals.end(), [](double t) { return t > kBudgetMs; }));
  const double share = bulletOwn > 0.0 ? physicsEngine / bulletOwn : 0.0;
  play.engineMs = physicsEngine;
  play.bulletOwnMs = bulletOwn;
  if (!report) return 0;

  std::printf("\n%zu frames of play, %d physics steps, %d gate passes; at most %d bodies, %d awake\n",
              records.size(), steps, passes, peakBodies, peakAwake);
  std::printf(
      "logic + physics a frame   p50 %.2f ms (%.2f of the %.0f ms budget)   p99 %.2f ms (%.2f of it)   "
      "worst %.2f ms (%.2f)   %d frames over\n",
      p50, p50 / kBudgetMs, kBudgetMs, p99, p99 / kBudgetMs, worst->totalMs, worst->totalMs / kBudgetMs,
      over);
  std::printf(
      "where the time went       physics %.0f%%, contact and trigger handlers %.0f%%, physics-step hooks "
      "%.0f%%, OnFrame %.0f%%, routines and tweens %.0f%%, late %.0f%%, end of frame %.0f%%\n",
      100 * physicsEngine / all, 100 * handlers / all, 100 * hookTime / all, 100 * update / all,
      100 * routines / all, 100 * late / all, 100 * end / all);
  std::printf(
      "physics of the run        engine %.1f ms   Bullet's own stepping %.1f ms   engine / Bullet %.2f "
      "(Bullet "
      "as our world drives it, doing less narrowphase work than bare Bullet: the goal's anchor is the "
      "bare play at the end)\n",
      physicsEngine, bulletOwn, share);
  std::printf(
      "  Bullet's own stepping    %.1f ms: its internal step %.1f (collision %.1f, solver %.1f), its loops "
      "around it in stepSimulation %.1f (kinematic state, gravity, motion states, forces cleared)\n",
      bulletOwn, bulletInternal, collision, solver, bulletOuter);
  std::printf(
      "                           (the internal step alone as the anchor, its outer loops billed to the "
      "engine: %.2f)\n",
      bulletInternal > 0.0 ? physicsEngine / bulletInternal : 0.0);
  std::printf(
      "  the engine's part        %.1f ms: its tick in the step (fast-body sweeps, touching pairs, sleep "
      "clocks) %.1f, its pair filter and near callback's deciding in Bullet's collision phase %.1f (one call "
      "in %d timed), the "
      "rest (bodies brought in line and read back, settling, enter events) %.1f\n",
      physicsEngine - bulletOwn, tick, nearCallback, StepWatcher::kSampledEvery,
      physicsEngine - bulletOwn - tick - nearCallback);
  if (sweepCheck) {
    const PhysicsWorld::FastSweepCheck check = physics->world().GetFastSweepCheck();
    std::printf(
        "fast-body sweeps          %d bodies swept, %d of them through their own pairs, %d of those "
        "differing from a sweep through the broadphase trees, %d meeting two solids at once and taking "
        "the other first\n",
        check.fastBodies, check.sweeps, check.mismatches, check.ties);
  }
  std::printf("worst frame               %s\n", Describe(*worst).c_str());
  std::vector<FrameRecord> dearest(records);
  std::sort(dearest.begin(), dearest.end(),
            [](const FrameRecord& a, const FrameRecord& b) { return a.totalMs > b.totalMs; });
  for (std::size_t i = 1; i < std::min<std::size_t>(5, dearest.size()); ++i)
    std::printf("  next                    %s\n", Describe(dearest[i]).c_str());
  if (gf::bench::Brief()) return 0;
  return play.won ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool timeline = argc > 1 && std::strcmp(argv[1], "--timeline") == 0;
  // GF_BENCH_BARE_NARROWPHASE=1: the figures of the play with Bullet's own narrowphase for every
  // pair (the bare anchor's play) instead of the game's.
  // GF_BENCH_PLAY=played: the game as played alone, without the anchor's play; =bare: the anchor's alone.
  const char* only = std::getenv("GF_BENCH_PLAY");
  if (only && std::strcmp(only, "played") != 0 && std::strcmp(only, "bare") != 0) {
    std::fprintf(stderr, "bot_level_bench: GF_BENCH_PLAY is \"%s\"; expected \"played\" or \"bare\"\n", only);
    return 2;
  }
  const bool onlyBare =
      std::getenv("GF_BENCH_BARE_NARROWPHASE") != nullptr || (only && std::strcmp(only, "bare") == 0);
  const bool onlyPlayed = only && std::strcmp(only, "played") == 0;
  PlayTotals played;
  const int status = PlayOnce(onlyBare, timeline, true, played);
  if (status != 0 || onlyBare || onlyPlayed || gf::bench::Brief()) return status;

  // The anchor for the engine's share: the same game played again with Bullet's own narrowphase
  // for every pair, as a bare Bullet world would step it. Inside our world Bullet does less
  // narrowphase work (the near callback passes over pairs that cannot touch, and is billed to the
  // engine above), so Bullet's stepping of the game as played understates what bare Bullet costs.
  PlayTotals bare;
  std::printf("\nthe bare anchor: ");
  PlayOnce(true, false, false, bare);
  bool sameGame = bare.result == played.result;
  std::printf(
      "engine over bare Bullet   engine as played %.1f ms   Bullet's own stepping with its own narrowphase "
      "%.1f ms   ratio %.2f (goal <= %.2f)%s\n",
      played.engineMs, bare.bulletOwnMs, bare.bulletOwnMs > 0.0 ? played.engineMs / bare.bulletOwnMs : 0.0,
      kShareGoal, sameGame ? "" : "   (the two plays differ: compare with care)");

  // GF_BENCH_ROUNDS=N: N rounds of the two plays in turn (the first is the one above), so that a
  // busy moment of the machine falls on both sides alike; the least of each side is the figure
  // least disturbed by the machine.
  const char* roundsWanted = std::getenv("GF_BENCH_ROUNDS");
  const int rounds = roundsWanted ? std::max(1, std::atoi(roundsWanted)) : 1;
  if (rounds == 1) return status;
  std::vector<double> engineRuns{played.engineMs}, bareRuns{bare.bulletOwnMs};
  for (int round = 1; round < rounds; ++round) {
    PlayTotals again, bareAgain;
    std::printf("round %d: ", round + 1);
    PlayOnce(false, false, false, again);
    std::printf("round %d, the bare anchor: ", round + 1);
    PlayOnce(true, false, false, bareAgain);
    sameGame = sameGame && again.result == played.result && bareAgain.result == played.result;
    engineRuns.push_back(again.engineMs);
    bareRuns.push_back(bareAgain.bulletOwnMs);
  }
  std::vector<double> ratios;
  for (size_t i = 0; i < engineRuns.size(); ++i) ratios.push_back(engineRuns[i] / bareRuns[i]);
  const auto [engineMin, engineMax] = std::minmax_element(engineRuns.begin(), engineRuns.end());
  const auto [bareMin, bareMax] = std::minmax_element(bareRuns.begin(), bareRuns.end());
  const auto [ratioMin, ratioMax] = std::minmax_element(ratios.begin(), ratios.end());
  std::printf(
      "over %d rounds             engine as played %.1f-%.1f ms   bare Bullet's stepping %.1f-%.1f ms   "
      "least over least %.3f   each round's ratio %.2f-%.2f (goal <= %.2f)%s\n",
      rounds, *engineMin, *engineMax, *bareMin, *bareMax, *engineMin / *bareMin, *ratioMin, *ratioMax,
      kShareGoal, sameGame ? "" : "   (the plays differ: compare with care)");
  return status;
}
