// Reading the address book's file: anything but a regular file is refused
// without waiting, a file above the size limit is not read, and a file
// that cannot be read is told as unreadable with its reason, at the open
// and at a save, never as a file another program changed.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>

#include "BookFile.h"
#include "BookSaveTexts.h"
#include "CAddressManager.h"
#include "KontaktaWindows.h"
#include "WindowScript.h"
#include "com/Bstr.h"
#include "com/Variant.h"

using namespace addressbook;
using namespace kontaktatest;

namespace {

namespace fs = std::filesystem;

// Runs body in a child process as the user "nobody" (the tests run as
// root, for whom no permission is missing); its text comes back.
std::string AsNobody(const std::function<std::string()>& body) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    std::string text = "could not become nobody";
    if (::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0)) text = body();
    const ssize_t written = ::write(pipeFds[1], text.data(), text.size());
    ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  ::close(pipeFds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return text;
}

// What stands at the book's name, made after a readable book was there.
struct Thing {
  const char* name;
  std::function<void(const std::string& file)> make;
  const char* reason;  // in what the user reads; "" when it is read
  bool asNobody = false;
};

const Thing kThings[] = {
    {"a named pipe",
     [](const std::string& f) {
       fs::remove(f);
       ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0);
     },
     "das ist keine gewöhnliche Datei"},
    {"a folder",
     [](const std::string& f) {
       fs::remove(f);
       fs::create_directory(f);
     },
     "an dieser Stelle steht ein Ordner, keine Datei"},
    {"a file above 64 MiB",
     [](const std::string& f) {
       ASSERT_TRUE(testsupport::WriteFile(f, "<PERSONS>"));
       fs::resize_file(f, (std::uintmax_t{64} << 20) + 1);
     },
     "die Datei ist größer als 64 MiB"},
    {"an empty file", [](const std::string& f) { ASSERT_TRUE(testsupport::WriteFile(f, "")); }, "die Datei ist leer"},
    // Root reads it as "nobody" (AsNobody); another user may not read it at all.
    {"a file this user may not read", [](const std::string& f) { ::chmod(f.c_str(), ::geteuid() == 0 ? 0600 : 0); },
     "keine Berechtigung, die Datei zu lesen", true},
    {"a link to a book", [](const std::string& f) {
       fs::rename(f, f + ".real");
       fs::create_symlink(f + ".real", f);
     }, ""},
};

// Runs f with a time limit: reading must never wait for a writer.
template <class F>
auto Bounded(F f) {
  auto future = std::async(std::launch::async, f);
  EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the read blocked";
  return future.get();
}

TEST_F(Registered, WhatCannotBeReadIsToldWithItsReasonWithoutWaiting) {
  // The user "nobody" reads in a folder of its own reach.
  char shared[] = "/tmp/hm-bookreading-XXXXXX";
  ASSERT_NE(::mkdtemp(shared), nullptr);
  ::chmod(shared, 0755);
  kontakta::InstallWindows();
  for (const Thing& thing : kThings) {
    SCOPED_TRACE(thing.name);
    const std::string dir = thing.asNobody ? std::string(shared) : testsupport::CurrentTestDir();
    const std::string file = CAddressManager::BookFile(dir);
    fs::remove_all(file);
    fs::remove_all(file + ".real");
    CPersonCollection writer;
    writer.NewPerson("P-1")->SetName("Mustermann, Erika");
    ASSERT_TRUE(writer.Save(file));

    // Opening the book over it.
    const auto open = [&] {
      CPersonCollection book;
      const bool read = Bounded([&] { return book.OpenOrCreate(file); });
      return read ? "read " + std::to_string(book.GetCount()) : "unread: " + kontakta::BookReadProblem(book);
    };
    // A book read before, then saved with a change of its own.
    CPersonCollection book;
    ASSERT_TRUE(book.Load(file));
    book.Lookup("P-1")->SetEMail("erika@example.org");
    ASSERT_NO_FATAL_FAILURE(thing.make(file));
    const auto save = [&] {
      std::string failure;
      const bool saved = Bounded([&] { return kontakta::SaveBookFile(nullptr, book, "BookReading", failure); });
      return saved ? std::string("saved") : failure;
    };
    const std::string opened = thing.asNobody ? AsNobody(open) : open();
    const std::string said = thing.asNobody ? AsNobody(save) : save();
    if (*thing.reason == '\0') {
      EXPECT_EQ(opened, "read 1");
      EXPECT_EQ(said, "saved");
      EXPECT_TRUE(fs::is_symlink(file));
      continue;
    }
    EXPECT_EQ(opened.rfind("unread: ", 0), 0u) << opened;
    EXPECT_NE(opened.find(thing.reason), std::string::npos) << opened;
    // Saved over it: nothing written, told as unreadable with the reason.
    EXPECT_NE(said.find("Das Adressbuch wurde nicht gespeichert:\n\"" + file + "\"\n\nDie Datei kann nicht gelesen "
                        "werden: " + thing.reason),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("anderen Programm"), std::string::npos) << said;
  }
  fs::remove_all(shared);
}

}  // namespace
