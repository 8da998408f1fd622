#pragma once
// One job run again and again on a thread of its own, while the caller goes on with other work:
// Start() hands it over, Wait() returns once it is done. The renderer finds the hidden pieces
// this way while the GL driver takes in the shadow passes on the calling thread.
#include <functional>
#include <memory>
#include <semaphore>
#include <thread>

namespace gf::engine {

class BackgroundJob {
 public:
  // Null when no thread can be made (the caller then runs the job itself).
  static std::unique_ptr<BackgroundJob> Make(std::function<void()> job);
  ~BackgroundJob();
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  // Runs the job once. Each Start must be followed by a Wait before the next.
  void Start();
  void Wait();

 private:
  explicit BackgroundJob(std::function<void()> job);
  void Loop();

  std::function<void()> job_;
  std::binary_semaphore go_{0}, done_{0};
  bool stopping_ = false;
  bool running_ = false;
  std::thread thread_;
};

}  // namespace gf::engine
