// The default question and message runners show their text as written: a
// name the user typed (a contact "<b>Nord</b>", a material, a file) in the
// first line does not turn the whole text into HTML, which would run its
// lines together and drop what looks like a tag.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>

#include <functional>
#include <string>

#include "hmqt/Runners.h"

namespace {

// A question of the merge as it names a contact in its first line.
const std::string kText =
    "Der Eintrag \"<b>Nord</b> & Süd\" wurde hier geändert.\n\nIhre Fassung:\n  Vorname: \"Anna\"\n"
    "Fassung des anderen Programms:\n  Vorname: \"Berta\"";

// Runs show while a timer reads the box's text label (as written, or
// said to be shown as HTML) and closes the box.
QString WhatTheBoxShows(const std::function<void()>& show) {
  QString shown;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      shown = label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text())
                  ? label->text()
                  : QStringLiteral("(als HTML gezeigt)");
    }
    box->reject();
  });
  show();
  return shown;
}

TEST(MessageText, TheDefaultRunnersShowTheTextAsWritten) {
  const hmqt::Runners defaults = hmqt::DefaultRunners();
  const struct {
    const char* runner;
    std::function<void()> show;
  } cases[] = {
      {"question",
       [&] {
         defaults.question(nullptr, "Adressbuch", kText, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                           QMessageBox::Yes);
       }},
      {"message", [&] { defaults.message(nullptr, "Adressbuch", kText, QMessageBox::Warning); }},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WhatTheBoxShows(c.show).toStdString(), kText) << c.runner;
  }
}

}  // namespace
