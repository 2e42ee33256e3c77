// Own texts on a question's standard buttons: the default question runner
// shows them while they are in force, and answers with the standard button.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include "hmqt/ButtonTexts.h"
#include "hmqt/Runners.h"

namespace {

TEST(ButtonTexts, TheDefaultQuestionShowsThemAndAnswersWithTheButton) {
  const hmqt::Runners defaults = hmqt::DefaultRunners();
  QString shown;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    if (QAbstractButton* save = box->button(QMessageBox::Save)) {
      shown = save->text();
      save->click();
    } else {
      box->reject();
    }
  });
  QMessageBox::StandardButton answer = QMessageBox::NoButton;
  {
    const hmqt::ScopedButtonTexts texts({{QMessageBox::Save, "Speichern unter …"}});
    EXPECT_EQ(hmqt::ButtonText(QMessageBox::Save), "Speichern unter …");
    answer = defaults.question(nullptr, "Merulin", "Frage", QMessageBox::Yes | QMessageBox::No | QMessageBox::Save,
                               QMessageBox::No);
  }
  EXPECT_EQ(answer, QMessageBox::Save);
  EXPECT_EQ(shown.toStdString(), "Speichern unter …");
  // Out of the scope the button has Qt's own text again.
  EXPECT_EQ(hmqt::ButtonText(QMessageBox::Save), "");
}

}  // namespace
