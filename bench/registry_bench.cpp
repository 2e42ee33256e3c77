// Registry benchmarks; ratios are reported as counters.
//   query_depth_ratio  "reg query KEY -s" over a chain of keys 500 levels
//                      deep / the same over 50 levels (target: at most 10,
//                      the growth of the keys; a walk that resolved every
//                      key from the hive's root again grew with the square)
//   walk_depth_ratio   Registry::WalkTree alone over the same two trees
//                      (about 10: linear in the keys)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "registry/registry.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using registry::Hive;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

std::string Chain(const std::string& top, int depth) {
  std::string path = top;
  for (int i = 0; i < depth; ++i) path += "\\Level";
  return path;
}

// Runs reg query -s on key, its output thrown away; false on failure.
bool RegQuery(const std::string& key) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string program = HM_REG_TOOL;
  std::string query = "query", slashS = "-s", keyArg = "HKCU\\" + key;
  char* argv[] = {program.data(), query.data(), keyArg.data(), slashS.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_DeepQuery(benchmark::State& state) {
  const std::string dir = std::filesystem::temp_directory_path().string() + "/registry_bench_" +
                          std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const std::string db = dir + "/registry.sqlite3";
  setenv("HALVEMARK_REGISTRY", db.c_str(), 1);
  registry::Registry reg(db);
  for (const auto& [top, depth] : {std::pair{"Shallow", 50}, std::pair{"Deep", 500}})
    for (int d = 1; d <= depth; ++d)
      reg.SetString(Hive::CurrentUser, Chain(top, d), "Value", "at level " + std::to_string(d));
  auto walk = [&](const char* top) {
    std::size_t keys = 0;
    reg.WalkTree(Hive::CurrentUser, top, [&](const std::string&, const std::vector<registry::NamedValue>&) {
      ++keys;
      return registry::ERROR_SUCCESS;
    });
    return keys;
  };
  double shallow = 0, deep = 0, walkShallow = 0, walkDeep = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const bool a = RegQuery("Shallow");
    const auto t1 = Clock::now();
    const bool b = RegQuery("Deep");
    const auto t2 = Clock::now();
    const std::size_t k50 = walk("Shallow");
    const auto t3 = Clock::now();
    const std::size_t k500 = walk("Deep");
    const auto t4 = Clock::now();
    if (!a || !b || k50 != 51 || k500 != 501) state.SkipWithError("query failed");
    shallow += Seconds(t0, t1);
    deep += Seconds(t1, t2);
    walkShallow += Seconds(t2, t3);
    walkDeep += Seconds(t3, t4);
  }
  state.counters["query_depth_ratio"] = deep / shallow;
  state.counters["walk_depth_ratio"] = walkDeep / walkShallow;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DeepQuery)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
