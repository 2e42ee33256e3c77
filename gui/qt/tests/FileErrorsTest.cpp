// The reason a failed save gives the user: chosen from the step of the
// save helper that failed and its error number, never from the helper's
// text, which starts with the user's path.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>
#include <ostream>
#include <new>
#include <stdexcept>
#include <string>

#include "corelet/CFileUtility.h"
#include "corelet/FileFailures.h"
#include "corelet/WriteFaults.h"
#include "hmqt/FileErrors.h"

namespace {

TEST(FileErrors, TheReasonComesFromTheFailedStepNotFromThePath) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string root = dir.path().toStdString() + "/";
  const struct {
    const char* folder;
    int fault;
    const char* reason;
  } cases[] = {
      {"read-only-archiv", ENOSPC, "auf dem Datenträger ist kein Platz mehr"},
      {"cannot replace the file", EIO, "Ein-/Ausgabefehler des Datenträgers"},
      {"the file is read-only for this user", EACCES, "keine Berechtigung für diesen Ordner oder diese Datei"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root + c.folder)));
    const int fault = c.fault;
    std::optional<zel::WriteFaults::Scope> faults(std::in_place,
                                                  zel::WriteFaults{.write = [fault](const std::string&) { return fault; }});
    const bool saved = zel::CFileUtility::saveFile(root + c.folder + "/a.vep", "x");
    faults.reset();
    ASSERT_FALSE(saved);
    EXPECT_EQ(hmqt::LastSaveFailureReason(), c.reason);
  }
  // A folder where the file should be: its own reason.
  const std::string folder = root + "read-only-archiv/b.vep";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  ASSERT_FALSE(zel::CFileUtility::saveFile(folder, "x"));
  EXPECT_EQ(hmqt::LastSaveFailureReason(), "an dieser Stelle steht ein Ordner, keine Datei");
}

// A writer that cannot make the content is no failing device, and what
// it threw is no lack of memory unless it is one; the file stays as it was.
TEST(FileErrors, AContentThatCannotBeMadeIsNamedAsSuch) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.path().toStdString() + "/Katalog.vep";
  ASSERT_TRUE(zel::CFileUtility::saveFile(path, "alt"));
  const struct {
    const char* what;
    std::function<bool(std::ostream&)> writer;
    const char* reason;
  } cases[] = {
      {"gives up", [](std::ostream& out) { return !(out << "halb"), false; },
       "der Inhalt der Datei konnte nicht erzeugt werden; die Datei blieb unverändert"},
      {"throws", [](std::ostream&) -> bool { throw std::runtime_error("Wert außerhalb des Bereichs"); },
       "der Inhalt der Datei konnte nicht erzeugt werden (Wert außerhalb des Bereichs); die Datei blieb unverändert"},
      {"runs out of memory", [](std::ostream&) -> bool { throw std::bad_alloc(); }, "nicht genug Arbeitsspeicher"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(zel::CFileUtility::saveFile(path, c.writer));
    EXPECT_EQ(hmqt::LastSaveFailureReason(), c.reason);
    EXPECT_EQ(hmqt::SaveFailureText("Der Katalog", path),
              "Der Katalog konnte nicht gespeichert werden:\n\"" + path + "\"\n\n" + c.reason + ".");
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "alt");
  }
  // A save that then succeeds leaves no cause behind.
  ASSERT_TRUE(zel::CFileUtility::saveFile(path, "neu"));
  EXPECT_EQ(zel::lastSaveStep(), zel::SaveStep::None);
  EXPECT_EQ(zel::lastSaveCause(), "");
}

}  // namespace
