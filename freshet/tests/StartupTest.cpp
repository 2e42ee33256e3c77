// The command-line flags, the product table and the test whether the
// program may replace files in its folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testsupport/Environment.h"
#include "update/FtpSession.h"
#include "update/StartReport.h"
#include "update/Startup.h"

namespace freshet {
namespace {

TEST(Startup, FlagsAndTheProductTable) {
  struct Case {
    std::vector<std::string> args;
    const char* product;  // the selected row's flag, or null
    const char* flag;     // a flag to look at
    const char* value;    // its value, or null when absent
  } cases[] = {
      {{"-Merulin3"}, "Merulin3", "Merulin3", "TRUE"},
      {{"/Merulin3"}, "Merulin3", "Merulin3", "TRUE"},
      {{"-merulin3"}, nullptr, "Merulin3", nullptr},
      {{"-Quor", "-Brix"}, "Brix", "Quor", "TRUE"},
      {{"-Merulin3", "-s", "ftp.example.org"}, "Merulin3", "s", "ftp.example.org"},
      {{"-Merulin3", "-s"}, "Merulin3", "s", "TRUE"},
      {{"-a", "b", "c"}, nullptr, "a", "b"},
      {{"-Setup", "-Merulin3"}, "Merulin3", "Setup", "TRUE"},
      {{"-Setup"}, nullptr, "Setup", "TRUE"},
      {{"x", "-KelmZoDI4"}, "KelmZoDI4", "x", nullptr},
      // The folder to update, a path that begins with "/", rides on its flag.
      {{"-Merulin3", "-Ordner=/opt/Merulin/"}, "Merulin3", "Ordner", "/opt/Merulin/"},
      {{"-Ordner=/opt/a=b", "-Merulin3", "x"}, "Merulin3", "Ordner", "/opt/a=b"},
      {{"-Ordner=/opt/a=b", "-Merulin3", "x"}, "Merulin3", "Merulin3", "x"},
      {{"-Merulin3", "/opt/Merulin/"}, "Merulin3", "opt/Merulin/", "TRUE"},
  };
  for (const auto& c : cases) {
    CFlagCommandLineInfo flags;
    flags.Parse(c.args);
    const ProductRow* row = SelectProduct(flags);
    EXPECT_EQ(row ? std::string(row->flag) : "", c.product ? c.product : "") << c.args[0];
    const auto value = flags.GetFlagValue(c.flag);
    EXPECT_EQ(value.value_or("<none>"), c.value ? c.value : "<none>") << c.args[0];
  }
  ASSERT_EQ(ProductTable().size(), 9u);
  const ProductRow* kelm = nullptr;
  for (const auto& r : ProductTable())
    if (std::string(r.flag) == "KelmZoDI4") kelm = &r;
  ASSERT_NE(kelm, nullptr);
  EXPECT_STREQ(kelm->remoteFolder, "/KelmZoDI_z");
}

// "--help" and its kin ask for the usage, which names the flags an
// administrator needs.
TEST(Startup, TheUsageNamesTheFlags) {
  for (const char* ask : {"--help", "-h", "-?", "/?"}) EXPECT_TRUE(WantsUsage({"-Merulin3", ask})) << ask;
  EXPECT_FALSE(WantsUsage({"-Merulin3", "-Setup", "-s", "h"}));
  const std::string usage = UsageText("Freshet");
  for (const char* part : {"Aufruf: Freshet -Merulin3 [-Ordner=Programmordner] [-s Server[:Port]]\n",
                           "\n        Freshet -Setup\n", "\n  -s Server[:Port]  ", "\n  -Setup  ", "\n  --help, -h  "})
    EXPECT_NE(usage.find(part), std::string::npos) << part << "\n" << usage;
}

// Started by Merulin, Freshet reports on the pipe the environment names
// that it runs and then that it went to work, closes the pipe, takes its
// standard error back, and hands neither descriptor to what it starts.
TEST(Startup, TheStartIsReportedToTheStarter) {
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const int standardError = ::dup(2);
  const int given = ::memfd_create("given-stderr", 0);  // what the starter hands back
  const int saved = ::dup(given);
  ::setenv("FRESHET_READY_FD", std::to_string(pipe[1]).c_str(), 1);
  ::setenv("FRESHET_STDERR_FD", std::to_string(saved).c_str(), 1);
  StartReport report;
  report.TakeFromEnvironment();
  EXPECT_EQ(std::getenv("FRESHET_READY_FD"), nullptr);
  EXPECT_EQ(std::getenv("FRESHET_STDERR_FD"), nullptr);
  EXPECT_EQ(::fcntl(pipe[1], F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  EXPECT_EQ(::fcntl(saved, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  report.Report('A');
  report.Report('R');
  report.Report('C');  // after 'R' nothing more
  EXPECT_FALSE(report.Open());
  char words[8] = {};
  EXPECT_EQ(::read(pipe[0], words, sizeof words), 2);  // then the end: the pipe is closed
  EXPECT_EQ(std::string(words), "AR");
  EXPECT_EQ(::read(pipe[0], words, sizeof words), 0);
  struct stat now {}, back {};
  ::fstat(2, &now);
  ::fstat(given, &back);
  EXPECT_EQ(now.st_ino, back.st_ino);
  ::dup2(standardError, 2);
  for (int fd : {standardError, given, pipe[0]}) ::close(fd);
  // A start by hand reports nothing.
  StartReport none;
  none.TakeFromEnvironment();
  EXPECT_FALSE(none.Open());
  none.Report('R');
}

TEST(Startup, ReplacingFilesNeedsAWritableFolder) {
  const std::string dir = testsupport::CurrentTestDir();
  EXPECT_TRUE(CanReplaceFilesIn(dir));
  ASSERT_TRUE(testsupport::WriteFile(dir + "/plain", "x"));
  EXPECT_FALSE(CanReplaceFilesIn(dir + "/plain/below"));  // also as root
  EXPECT_FALSE(CanReplaceFilesIn(dir + "/missing"));
}

TEST(Startup, ServerTexts) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    int port;
  } cases[] = {{"ftp.example.org", true, "ftp.example.org", 21},
               {"127.0.0.1:2121", true, "127.0.0.1", 2121},
               {"h:0", false, "h", 0},
               {"h:x1", false, "h", 0},
               {"", false, "", 21}};
  for (const auto& c : cases) {
    std::string host;
    int port = 0;
    EXPECT_EQ(ParseServer(c.text, host, port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(host, c.host);
      EXPECT_EQ(port, c.port);
    }
  }
}

TEST(Startup, NetrcEntries) {
  const std::string dir = testsupport::CurrentTestDir();
  testsupport::WriteFile(dir + "/netrc",
                         "machine a login u password p\nmachine b login v password q\n"
                         "default login w password r\n");
  EXPECT_TRUE(NetrcHasPassword(dir + "/netrc", "a", "u"));
  EXPECT_FALSE(NetrcHasPassword(dir + "/netrc", "a", "v"));
  EXPECT_TRUE(NetrcHasPassword(dir + "/netrc", "b", "v"));
  EXPECT_TRUE(NetrcHasPassword(dir + "/netrc", "c", "w"));
  EXPECT_FALSE(NetrcHasPassword(dir + "/none", "a", "u"));
}

}  // namespace
}  // namespace freshet
