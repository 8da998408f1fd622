/*
 * Repeats a stored job on one long-lived thread. Two binary semaphores pass the turn: go_ wakes
 * the loop for a run and done_ reports its end. Only the calling side touches running_, so it
 * needs no lock.
 */
#include "engine/render/background_job.h"

#include <cassert>
#include <system_error>

namespace gf::engine {

BackgroundJob::BackgroundJob(std::function<void()> job) : job_(std::move(job)) {}

std::unique_ptr<BackgroundJob> BackgroundJob::Make(std::function<void()> job) {
  std::unique_ptr<BackgroundJob> made(new BackgroundJob(std::move(job)));
  try {
    made->thread_ = std::thread([raw = made.get()] { raw->Loop(); });
  } catch (const std::system_error&) {
    return nullptr;
  }
  return made;
}

BackgroundJob::~BackgroundJob() {
  // A run still under way must finish first, otherwise Loop could see stopping_ while its done_
  // was still unclaimed.
  if (running_) Wait();
  stopping_ = true;  // seen by the thread after the release below
  go_.release();
  thread_.join();
}

void BackgroundJob::Start() {
  assert(!running_ && "BackgroundJob::Start: the last run was not waited for");
  running_ = true;
  go_.release();
}

void BackgroundJob::Wait() {
  assert(running_ && "BackgroundJob::Wait: nothing was started");
  done_.acquire();
  running_ = false;
}

void BackgroundJob::Loop() {
  for (;;) {
    go_.acquire();
    if (stopping_) return;
    job_();
    done_.release();
  }
}

}  // namespace gf::engine
