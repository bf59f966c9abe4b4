#pragma once
// Runs count independent jobs on a few worker threads that take the next job
// as they finish one, so uneven jobs still share out evenly. The calling thread
// works too; it returns once every job is done.
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace engine::nav::detail {

inline int WorkerCount(int wanted, int jobs) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return std::clamp(wanted > 0 ? wanted : cores, 1, std::max(1, jobs));
}

// job(index, worker): worker is 0..workers-1, for per-thread scratch.
template <class Job>
void ParallelFor(int count, int workers, Job&& job) {
  std::atomic<int> next{0};
  const auto run = [&](int worker) {
    for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) job(i, worker);
  };
  std::vector<std::thread> threads;
  threads.reserve(static_cast<size_t>(std::max(0, workers - 1)));
  for (int w = 1; w < workers; ++w) threads.emplace_back(run, w);
  run(0);
  for (auto& t : threads) t.join();
}

}  // namespace engine::nav::detail
