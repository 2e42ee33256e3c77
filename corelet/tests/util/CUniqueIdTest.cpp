/*
 * Checks the form of the generated ids and that none repeats. One set collects the ids of two
 * generators with equal seeds, of a second thread and of a forked child, and a failed insert means
 * a duplicate.
 */
#include "corelet/CUniqueId.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <thread>

using zel::CUniqueId;

namespace {

TEST(CoreletCUniqueId, BracedVersion4Form) {
  CUniqueId ids(1.0);
  // After the fixed version digit 4, the fourth group starts with 8, 9, A or B, the digits whose
  // top two bits are 10.
  const std::regex form("^\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}$");
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(std::regex_match(ids.CreateId(), form));
}

TEST(CoreletCUniqueId, DistinctAcrossGeneratorsThreadsAndProcesses) {
  std::set<std::string> seen;
  CUniqueId a(1.0), b(1.0);  // the same seed gives no common ids
  for (int i = 0; i < 1000; ++i) {
    EXPECT_TRUE(seen.insert(a.CreateId()).second);
    EXPECT_TRUE(seen.insert(b.CreateId()).second);
  }

  std::vector<std::string> fromThread;
  std::thread t([&] {
    CUniqueId c(0.5);
    for (int i = 0; i < 1000; ++i) fromThread.push_back(c.CreateId());
  });
  t.join();
  for (const auto& id : fromThread) EXPECT_TRUE(seen.insert(id).second);

  // A forked child starts from the parent's state; its ids still differ,
  // from those made before and from those the parent makes after the fork.
  int pipeFd[2];
  ASSERT_EQ(::pipe(pipeFd), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string ids;
    for (int i = 0; i < 10; ++i) ids += CUniqueId(1.0).CreateId();
    (void)!::write(pipeFd[1], ids.data(), ids.size());
    ::_exit(0);
  }
  ::close(pipeFd[1]);
  // These go into the set before the child's ids are compared, so the last loop checks against
  // them too.
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(seen.insert(a.CreateId()).second);
  char buf[512] = {};
  std::size_t n = 0;
  // Ten ids of 38 characters (32 digits, 4 hyphens, 2 braces) make 380 bytes. A pipe may hand them
  // over in pieces, hence the loop.
  while (n < 380) {
    const ssize_t got = ::read(pipeFd[0], buf + n, sizeof buf - n);
    if (got <= 0) break;
    n += static_cast<std::size_t>(got);
  }
  ::close(pipeFd[0]);
  ::waitpid(child, nullptr, 0);
  ASSERT_EQ(n, 380u);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(seen.insert(std::string(buf + 38 * i, 38)).second) << i;
}

}  // namespace
