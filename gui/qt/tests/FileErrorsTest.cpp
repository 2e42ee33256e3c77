// The reason a failed save gives the user: chosen from the step of the
// save helper that failed and its error number, never from the helper's
// text, which starts with the user's path.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cerrno>
#include <string>

#include "corelet/CFileUtility.h"
#include "corelet/FileFailures.h"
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
    zel::saveWriteFault() = [fault](const std::string&) { return fault; };
    const bool saved = zel::CFileUtility::saveFile(root + c.folder + "/a.vep", "x");
    zel::saveWriteFault() = nullptr;
    ASSERT_FALSE(saved);
    EXPECT_EQ(hmqt::LastSaveFailureReason(), c.reason);
  }
  // A folder where the file should be: its own reason.
  const std::string folder = root + "read-only-archiv/b.vep";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  ASSERT_FALSE(zel::CFileUtility::saveFile(folder, "x"));
  EXPECT_EQ(hmqt::LastSaveFailureReason(), "an dieser Stelle steht ein Ordner, keine Datei");
}

}  // namespace
