// The lock file that marks a catalogue in use, between two programs: taken
// before the catalogue is read, decided alive by its owner's flock, taken
// over by one of two programs at most, read without following a link,
// waiting on a FIFO or reading a huge file, and placed beside the file a
// link leads to.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMessageBox>

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "app/CVokApp.h"
#include "app/CVokDoc.h"
#include "com/Bstr.h"
#include "com/coapi.h"
#include "corelet/CFileSaveLock.h"
#include "corelet/WriteFaults.h"
#include "hmqt/Runners.h"
#include "quadrel.h"
#include "testsupport/Environment.h"

namespace {

namespace fs = std::filesystem;

class Lock : public ::testing::Test {
 public:
  void SetUp() override {
    QCoreApplication::setApplicationName("MerulinLockTest");
    // Resolved: the lock lies beside the real file.
    folder = fs::canonical(testsupport::CurrentTestDir()).string() + "/";
    com::SetProgramFolder(folder);
    fs::copy_file(QUADREL_PATH, folder + "Quadrel.so");
    CVokApp app(folder);
    ASSERT_TRUE(app.RegisterComponent("Quadrel.so"));
    hmqt::Runners r;
    r.question = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::StandardButtons,
                        QMessageBox::StandardButton) {
      questions.push_back(text);
      return reply;
    };
    r.message = [this](QWidget*, const std::string&, const std::string& text, QMessageBox::Icon) {
      messages.push_back(text);
    };
    r.chooseFile = [this](QWidget*, const hmqt::FileChoice&) -> std::optional<std::string> { return chosen; };
    runners = std::make_unique<hmqt::ScopedRunners>(r);
    char name[256] = {};
    ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
    hostName = name;
  }
  void TearDown() override {
    CVokDoc::OpenStep() = nullptr;
    faults.reset();
    com::SetProgramFolder("");
  }
  // A catalogue saved at path.
  void MakeCatalogue(const std::string& path) {
    CVokDoc maker(host);
    ASSERT_TRUE(maker.OnNewDocument());
    ASSERT_TRUE(maker.OnSaveDocument(path));
  }
  std::string folder, hostName;
  CVokDoc::Host host;
  std::vector<std::string> questions, messages;
  QMessageBox::StandardButton reply = QMessageBox::No;
  std::optional<std::string> chosen;
  std::unique_ptr<hmqt::ScopedRunners> runners;
  // The write path's faults of the test running (none after it).
  std::optional<zel::WriteFaults::Scope> faults;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The lock files of a folder and whatever the making of one left behind.
std::vector<std::string> LockFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind(".~lock.", 0) == 0) names.push_back(entry.path().filename());
  return names;
}

// The bytes this process has read through read() and its kin so far.
long long BytesRead() {
  const std::string io = testsupport::ReadFile("/proc/self/io");
  const std::size_t at = io.find("rchar: ");
  return at == std::string::npos ? -1 : std::stoll(io.substr(at + 7));
}

// Two programs open one catalogue at the same moment: the second comes
// while the first has looked for the lock but not yet read the file. It
// is told who has the catalogue, as any later one is. An open that fails
// after taking the lock gives it back, and keeps the lock of the catalogue
// that stays open.
TEST_F(Lock, ASecondProgramOpeningDuringAnOpenIsTold) {
  const std::string file = folder + "Gleichzeitig.vep";
  const std::string lock = folder + ".~lock.Gleichzeitig.vep#";
  ASSERT_NO_FATAL_FAILURE(MakeCatalogue(file));
  CVokDoc first(host), second(host);
  ASSERT_TRUE(second.OnNewDocument());
  int steps = 0;
  std::optional<bool> secondOpened;
  CVokDoc::OpenStep() = [&](const std::string& step) {
    if (step != "read" || steps++ != 0) return;
    secondOpened = second.OnOpenDocument(file);
  };
  reply = QMessageBox::No;
  EXPECT_TRUE(first.OnOpenDocument(file));
  CVokDoc::OpenStep() = nullptr;
  ASSERT_TRUE(secondOpened.has_value());
  EXPECT_FALSE(*secondOpened);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_TRUE(Contains(questions[0], "\"" + file + "\" wird seit ")) << questions[0];
  EXPECT_TRUE(Contains(questions[0], "auf dem Rechner \"" + hostName + "\" bearbeitet")) << questions[0];
  EXPECT_EQ(second.GetPathName(), "unbenannt");
  EXPECT_EQ(second.HeldLock(), "");
  EXPECT_EQ(first.HeldLock(), lock);

  // A catalogue the model cannot read: its lock is there while it is
  // read, and gone after the failure; the open catalogue keeps its own.
  const std::string whole = testsupport::ReadFile(file);
  const std::string cut = folder + "Halb.vep";
  ASSERT_TRUE(testsupport::WriteFile(cut, whole.substr(0, whole.size() / 2)));
  std::optional<bool> lockedWhileRead;
  CVokDoc::OpenStep() = [&](const std::string& step) {
    if (step == "read") lockedWhileRead = fs::exists(folder + ".~lock.Halb.vep#");
  };
  EXPECT_FALSE(first.OnOpenDocument(cut));
  CVokDoc::OpenStep() = nullptr;
  EXPECT_EQ(lockedWhileRead, std::optional<bool>(true));
  EXPECT_FALSE(fs::exists(folder + ".~lock.Halb.vep#"));
  EXPECT_EQ(first.GetPathName(), file);
  EXPECT_EQ(first.HeldLock(), lock);
  EXPECT_TRUE(fs::exists(lock));
}

// Two programs find the same left-over lock and take it over at once: one
// of them holds it, the other is told. The second acts at each step of the
// first's takeover: after the first opened the lock file, and after it
// found it left over.
TEST_F(Lock, TwoProgramsTakingOverOneStaleLockOneWins) {
  const std::string file = folder + "Verwaist.vep";
  const std::string lock = folder + ".~lock.Verwaist.vep#";
  ASSERT_NO_FATAL_FAILURE(MakeCatalogue(file));
  const std::string stale = "alt," + hostName + ",01.01.2026 08:00,999999999-1\n";
  for (const char* at : {"lock opened", "lock stale"}) {
    SCOPED_TRACE(at);
    ASSERT_TRUE(testsupport::WriteFile(lock, stale));
    auto a = std::make_unique<CVokDoc>(host);
    auto b = std::make_unique<CVokDoc>(host);
    int steps = 0;
    std::optional<bool> bOpened;
    CVokDoc::OpenStep() = [&](const std::string& step) {
      if (step != at || steps++ != 0) return;
      bOpened = b->OnOpenDocument(file);
    };
    questions.clear();
    reply = QMessageBox::No;  // the one told does not open anyway
    const bool aOpened = a->OnOpenDocument(file);
    CVokDoc::OpenStep() = nullptr;
    EXPECT_TRUE(bOpened.has_value()) << "the second program did not come";
    if (!bOpened) {
      a.reset();
      fs::remove(lock);
      continue;
    }
    EXPECT_NE(aOpened, *bOpened);
    EXPECT_EQ(int(a->HeldLock() == lock) + int(b->HeldLock() == lock), 1);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(Contains(questions[0], " bearbeitet.")) << questions[0];
    EXPECT_NE(testsupport::ReadFile(lock), stale);
    // The winner's lock is the one at the lock's name: it goes with it,
    // and no other file is left.
    (aOpened ? a : b).reset();
    EXPECT_FALSE(fs::exists(lock));
    EXPECT_EQ(LockFiles(folder), std::vector<std::string>{});
  }
}

// A lock whose owner runs holds its flock, also when this program cannot
// see the owner's process (another user's under a /proc mounted with
// hidepid, another PID namespace): it is never taken over. Once the owner
// has ended, it is.
TEST_F(Lock, ALiveOwnerWhoseProcessCannotBeSeenKeepsItsLock) {
  const std::string file = folder + "Belegt.vep";
  const std::string lock = folder + ".~lock.Belegt.vep#";
  ASSERT_NO_FATAL_FAILURE(MakeCatalogue(file));
  // A process id no process of this machine has.
  const std::string line = "kollege," + hostName + ",15.12.2026 09:00,999999999-17\n";
  ASSERT_TRUE(testsupport::WriteFile(lock, line));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t owner = ::fork();
  if (owner == 0) {
    const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::write(ready[1], "x", 1) == 1)
      for (;;) ::pause();
    ::_exit(1);
  }
  ASSERT_GT(owner, 0);
  ::close(ready[1]);
  char x = 0;
  const bool holds = ::read(ready[0], &x, 1) == 1;
  ::close(ready[0]);
  auto end = [owner] {
    ::kill(owner, SIGKILL);
    ::waitpid(owner, nullptr, 0);
  };
  if (!holds) end();
  ASSERT_TRUE(holds);

  CVokDoc doc(host);
  reply = QMessageBox::No;
  EXPECT_FALSE(doc.OnOpenDocument(file));
  EXPECT_EQ(questions.size(), 1u);
  if (!questions.empty()) {
    EXPECT_TRUE(Contains(questions[0], "seit 15.12.2026 09:00 von kollege auf dem Rechner \"" + hostName + "\""))
        << questions[0];
  }
  EXPECT_EQ(testsupport::ReadFile(lock), line);
  // Opened anyway, without the lock.
  reply = QMessageBox::Yes;
  EXPECT_TRUE(doc.OnOpenDocument(file));
  EXPECT_EQ(doc.HeldLock(), "");
  EXPECT_EQ(testsupport::ReadFile(lock), line);

  end();
  questions.clear();
  CVokDoc later(host);
  EXPECT_TRUE(later.OnOpenDocument(file));
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(later.HeldLock(), lock);
  EXPECT_NE(testsupport::ReadFile(lock), line);
}

// Sets a file's modification time seconds before now.
bool Age(const std::string& path, int seconds) {
  timespec times[2] = {};
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= seconds;
  times[1] = times[0];
  return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// A lock file whose line names no owner (nothing written yet, cut off by
// a program that ended while writing it or by a power loss, or no lock
// line at all), with its flock free: while it is new, its owner may still
// be writing it, and it counts as held; once older than a few seconds it
// is left over and taken over as a lock of an ended process is. A whole
// line of another host's program stays held however old it is.
TEST_F(Lock, ALockNamingNoOwnerIsHeldWhileNewAndTakenOverWhenOld) {
  const std::string file = folder + "Kaputt.vep";
  const std::string lock = folder + ".~lock.Kaputt.vep#";
  ASSERT_NO_FATAL_FAILURE(MakeCatalogue(file));
  const struct {
    const char* name;
    std::string text;
    int age;       // seconds
    bool takenOver;
  } cases[] = {
      {"empty, new", "", 0, false},
      {"empty, old", "", 60, true},
      {"cut off, new", "kollege," + hostName + ",15.12.2026 09:", 0, false},
      {"cut off, old", "kollege," + hostName + ",15.12.2026 09:", 60, true},
      {"zeros of a power loss, old", std::string(48, '\0'), 3600, true},
      {"no lock line, old", "\x89PNG\r\n", 60, true},
      {"another host's whole line, old", "kollege,anderer-rechner,15.12.2026 09:00,4711-99\n", 3600, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(testsupport::WriteFile(lock, c.text));
    ASSERT_TRUE(Age(lock, c.age));
    questions.clear();
    reply = QMessageBox::No;
    auto doc = std::make_unique<CVokDoc>(host);
    EXPECT_EQ(doc->OnOpenDocument(file), c.takenOver);
    if (c.takenOver) {
      EXPECT_EQ(questions, std::vector<std::string>{});
      EXPECT_EQ(doc->HeldLock(), lock);
      EXPECT_TRUE(Contains(testsupport::ReadFile(lock), "," + hostName + ",")) << testsupport::ReadFile(lock);
      doc.reset();
      EXPECT_FALSE(fs::exists(lock));
    } else {
      ASSERT_EQ(questions.size(), 1u);
      EXPECT_TRUE(Contains(questions[0], " bearbeitet.")) << questions[0];
      EXPECT_EQ(testsupport::ReadFile(lock), c.text);
      EXPECT_TRUE(doc->LockedByOther(file).has_value());
      ::unlink(lock.c_str());
    }
    EXPECT_EQ(LockFiles(folder), std::vector<std::string>{});
  }
}

// A takeover that ended between making its new lock file and renaming it
// over the old one left ".~lock.<name>#.XXXXXX": the next program taking
// the lock removes it once it is older than a few seconds and its flock is
// free. One whose flock is held (a takeover under way), a new one, and
// another catalogue's lock stay.
TEST_F(Lock, ATakeoversLeftOverFileIsRemoved) {
  const std::string file = folder + "Uebernahme.vep";
  const std::string lock = folder + ".~lock.Uebernahme.vep#";
  ASSERT_NO_FATAL_FAILURE(MakeCatalogue(file));
  const std::string line = "alt," + hostName + ",01.01.2026 08:00,999999999-1\n";
  const std::string leftOver = lock + ".a1B2c3", underWay = lock + ".d4E5f6", young = lock + ".g7H8i9",
                    other = folder + ".~lock.Anderer.vep#", otherLeftOver = other + ".j0K1l2";
  for (const std::string& f : {leftOver, underWay, young, other, otherLeftOver}) {
    ASSERT_TRUE(testsupport::WriteFile(f, line));
    ASSERT_TRUE(Age(f, f == young ? 0 : 600));
  }
  const int held = ::open(underWay.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  {
    CVokDoc doc(host);
    EXPECT_TRUE(doc.OnOpenDocument(file));
    EXPECT_EQ(doc.HeldLock(), lock);
    EXPECT_TRUE(questions.empty());
    EXPECT_FALSE(fs::exists(leftOver));
    for (const std::string& f : {underWay, young, other, otherLeftOver})
      EXPECT_EQ(testsupport::ReadFile(f), line) << f;
  }
  ::close(held);
  // The lock's own takeover leaves nothing: the new one's file is renamed.
  ASSERT_TRUE(testsupport::WriteFile(lock, line));
  ASSERT_TRUE(Age(lock, 600));
  ASSERT_TRUE(Age(young, 600));
  {
    CVokDoc doc(host);
    EXPECT_TRUE(doc.OnOpenDocument(file));
    EXPECT_EQ(doc.HeldLock(), lock);
  }
  std::vector<std::string> left = LockFiles(folder);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".~lock.Anderer.vep#", ".~lock.Anderer.vep#.j0K1l2"}));
}

// What stands at the lock's name may be no lock file: a FIFO (a reader
// that waits for a writer would hang Open), a symbolic link (to another
// file, whose text is no owner) or a huge file (a 100 MB sparse one). Open
// neither waits, nor follows, nor reads it all: it cannot tell who has the
// catalogue, so it asks, and leaves the thing alone.
TEST_F(Lock, WhatIsNoLockFileIsNeitherWaitedOnNorFollowedNorReadWhole) {
  const std::string file = folder + "Katalog.vep";
  const std::string lock = folder + ".~lock.Katalog.vep#";
  ASSERT_NO_FATAL_FAILURE(MakeCatalogue(file));
  const std::string other = folder + "fremd.txt";
  const std::string otherText = "geheim,anderer-rechner,01.01.2000 00:00,1-1\n";
  ASSERT_TRUE(testsupport::WriteFile(other, otherText));
  constexpr off_t kHuge = 100LL * 1024 * 1024;
  struct Case {
    const char* name;
    std::function<bool()> make;
    std::function<bool()> unchanged;
  } cases[] = {
      {"FIFO", [&] { return ::mkfifo(lock.c_str(), 0644) == 0; },
       [&] {
         struct stat st {};
         return ::lstat(lock.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
       }},
      {"symbolic link", [&] { return ::symlink(other.c_str(), lock.c_str()) == 0; },
       [&] { return fs::is_symlink(lock) && testsupport::ReadFile(other) == otherText; }},
      {"100 MB file",
       [&] {
         // Its first line looks like a lock of an ended process here.
         const std::string head = "riese," + hostName + ",01.01.2026 08:00,999999999-1\n";
         const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
         const bool made = fd >= 0 && ::write(fd, head.data(), head.size()) == ssize_t(head.size()) &&
                           ::ftruncate(fd, kHuge) == 0;
         if (fd >= 0) ::close(fd);
         return made;
       },
       [&] {
         struct stat st {};
         return ::lstat(lock.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == kHuge;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.make());
    // A reader hanging on the FIFO is let go after a while (and the test
    // fails): the watch opens the FIFO's other end whenever one waits.
    std::mutex m;
    std::condition_variable cv;
    bool done = false, hung = false;
    std::thread watch([&] {
      std::unique_lock<std::mutex> hold(m);
      if (cv.wait_for(hold, std::chrono::seconds(10), [&] { return done; })) return;
      while (!cv.wait_for(hold, std::chrono::milliseconds(200), [&] { return done; })) {
        const int fd = ::open(lock.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
          hung = true;
          ::close(fd);
        }
      }
    });
    const long long before = BytesRead();
    questions.clear();
    CVokDoc doc(host);
    reply = QMessageBox::No;
    const bool refused = !doc.OnOpenDocument(file);
    reply = QMessageBox::Yes;
    const bool openedAnyway = doc.OnOpenDocument(file);
    const long long read = BytesRead() - before;
    {
      std::lock_guard<std::mutex> hold(m);
      done = true;
    }
    cv.notify_all();
    watch.join();
    EXPECT_FALSE(hung) << "Open waited on the FIFO";
    EXPECT_LT(read, 8LL * 1024 * 1024) << "bytes read by two opens";
    EXPECT_TRUE(refused);
    EXPECT_TRUE(openedAnyway);
    ASSERT_EQ(questions.size(), 2u);
    for (const std::string& q : questions) {
      EXPECT_TRUE(Contains(q, "von einem anderen Benutzer bearbeitet")) << q;
      EXPECT_FALSE(Contains(q, "geheim") || Contains(q, "riese")) << q;
    }
    EXPECT_EQ(doc.HeldLock(), "");
    EXPECT_TRUE(c.unchanged());
    ::unlink(lock.c_str());
  }
}

// A folder nobody may write in, also root: without write permission and,
// where root ignores that, immutable. Given back writable when it ends.
class UnwritableFolder {
 public:
  explicit UnwritableFolder(const std::string& folder) : folder_(folder) {
    ::chmod(folder_.c_str(), 0555);
    if (::access(folder_.c_str(), W_OK) == 0) SetImmutable(true);
  }
  ~UnwritableFolder() {
    if (immutable_) SetImmutable(false);
    ::chmod(folder_.c_str(), 0755);
  }
  bool Made() const { return ::access(folder_.c_str(), W_OK) != 0 || immutable_; }

 private:
  void SetImmutable(bool on) {
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) immutable_ = on;
    }
    if (fd >= 0) ::close(fd);
  }
  std::string folder_;
  bool immutable_ = false;
};

// A catalogue whose name takes all 255 bytes a file name may have: its
// lock file gets the name's beginning and a hash of the whole name, so the
// catalogue is marked in use all the same and a second program is told.
// Where no lock can be made (a folder nobody may write in, a full disk),
// it opens, and the user is told that it is not protected, with the lock
// file and the reason.
TEST_F(Lock, ACatalogueWithALongNameIsMarkedInUseOrOpensWithTheReasonWhyNot) {
  std::string name = "Bürogebäude Müller, Dämmung der Außenwände ";
  name += std::string(251 - name.size(), 'x') + ".vep";
  ASSERT_EQ(name.size(), 255u);
  const std::string file = folder + name;
  ASSERT_NO_FATAL_FAILURE(MakeCatalogue(file));
  {
    CVokDoc first(host), second(host);
    EXPECT_TRUE(first.OnOpenDocument(file));
    EXPECT_EQ(messages, std::vector<std::string>{});
    const std::string lock = first.HeldLock();
    EXPECT_EQ(lock.rfind(folder + ".~lock." + name.substr(0, 200), 0), 0u) << lock;
    EXPECT_EQ(lock.size() - folder.size(), 255u);
    EXPECT_TRUE(fs::exists(lock));
    reply = QMessageBox::No;
    EXPECT_FALSE(second.OnOpenDocument(file));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(Contains(questions[0], "\"" + file + "\" wird seit ")) << questions[0];
    EXPECT_TRUE(Contains(questions[0], " bearbeitet.")) << questions[0];
  }
  EXPECT_EQ(LockFiles(folder), std::vector<std::string>{});
  // Such a lock left by an ended program is taken over as any other.
  const std::string lock = folder + zel::FittingFileName(".~lock.", name, "#");
  ASSERT_TRUE(testsupport::WriteFile(lock, "alt," + hostName + ",01.01.2026 08:00,999999999-1\n"));
  ASSERT_TRUE(Age(lock, 600));
  {
    CVokDoc doc(host);
    questions.clear();
    EXPECT_TRUE(doc.OnOpenDocument(file));
    EXPECT_EQ(questions, std::vector<std::string>{});
    EXPECT_EQ(doc.HeldLock(), lock);
    EXPECT_TRUE(Contains(testsupport::ReadFile(lock), "," + hostName + ",")) << testsupport::ReadFile(lock);
  }
  EXPECT_EQ(LockFiles(folder), std::vector<std::string>{});

  fs::create_directory(folder + "fest");
  const std::string fixed = folder + "fest/" + name;
  fs::copy_file(file, fixed);
  const struct {
    const char* what;
    std::string file;
    int fault;  // for the lock's making, 0: none
    std::string reason;
  } rows[] = {
      {"a folder nobody may write in", fixed, 0, "keine Berechtigung für diesen Ordner oder diese Datei"},
      {"a full disk", file, ENOSPC, "auf dem Datenträger ist kein Platz mehr"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    int fault = row.fault;
    std::optional<UnwritableFolder> unwritable;
    if (fault == 0) {
      unwritable.emplace(folder + "fest");
      // Where neither works (root without the immutable flag), the
      // refusal such a folder gives stands in.
      if (!unwritable->Made()) fault = EACCES;
    }
    faults.emplace(zel::WriteFaults{.catalogueLock = [fault](const std::string&) { return fault; }});
    messages.clear();
    questions.clear();
    CVokDoc doc(host);
    EXPECT_TRUE(doc.OnOpenDocument(row.file));
    EXPECT_EQ(doc.HeldLock(), "");
    EXPECT_EQ(questions, std::vector<std::string>{});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(Contains(messages[0], "Der Katalog \"" + row.file +
                                          "\" wird ohne Schutz vor gleichzeitiger Bearbeitung geöffnet"))
        << messages[0];
    EXPECT_TRUE(Contains(messages[0], "Grund: die Sperrdatei \"" + CVokDoc::LockFileOf(row.file) +
                                          "\" kann nicht angelegt werden (" + row.reason + ")."))
        << messages[0];
  }
}

// A catalogue reached through a link to its folder or to itself is the
// file the link leads to: its lock lies beside that file, another program
// opening it by another way is told, and "Speichern unter" onto the same
// file by another way is a save over the own file, which asks when another
// program changed it since.
TEST_F(Lock, ACatalogueReachedThroughALinkIsTheFileItLeadsTo) {
  fs::create_directories(folder + "echt");
  const std::string real = folder + "echt/Katalog.vep";
  const std::string lock = folder + "echt/.~lock.Katalog.vep#";
  ASSERT_NO_FATAL_FAILURE(MakeCatalogue(real));
  fs::create_directory_symlink(folder + "echt", folder + "Ordnerverweis");
  fs::create_symlink(real, folder + "Verweis.vep");
  const std::string byFolder = folder + "Ordnerverweis/Katalog.vep", byFile = folder + "Verweis.vep";
  struct Case {
    std::string open, other;  // this document's way, the other program's and the Save As target
  } cases[] = {{byFolder, real}, {byFile, real}, {real, byFolder}, {real, byFile}, {byFolder, byFile}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.open + " / " + c.other);
    auto doc = std::make_unique<CVokDoc>(host);
    ASSERT_TRUE(doc->OnOpenDocument(c.open));
    EXPECT_EQ(doc->HeldLock(), lock);
    EXPECT_FALSE(fs::exists(folder + ".~lock.Verweis.vep#"));
    // The other program is told; it opens anyway and saves a change.
    CVokDoc other(host);
    questions.clear();
    reply = QMessageBox::No;
    EXPECT_FALSE(other.OnOpenDocument(c.other));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(Contains(questions[0], " bearbeitet.")) << questions[0];
    reply = QMessageBox::Yes;
    ASSERT_TRUE(other.OnOpenDocument(c.other));
    IZelBuilding* building = other.GetBuilding();
    ASSERT_NE(building, nullptr);
    building->put_Name(com::Bstr("Anderswo gespeichert"));
    building->Release();
    other.SetModifiedFlag();
    ASSERT_TRUE(other.OnFileSave());
    const std::string saved = testsupport::ReadFile(real);
    ASSERT_TRUE(Contains(saved, "Anderswo gespeichert"));
    // "Speichern unter" by the other way: the file changed on disk is
    // asked about, and "Nein" writes nothing.
    questions.clear();
    reply = QMessageBox::No;
    chosen = c.other;
    doc->SetModifiedFlag();
    EXPECT_FALSE(doc->OnFileSaveAs());
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(Contains(questions[0], "wurde geändert")) << questions[0];
    EXPECT_EQ(testsupport::ReadFile(real), saved);
    EXPECT_EQ(doc->GetPathName(), c.open);
    EXPECT_TRUE(fs::is_symlink(folder + "Verweis.vep"));
    doc.reset();
    EXPECT_FALSE(fs::exists(lock));
  }
}

}  // namespace
