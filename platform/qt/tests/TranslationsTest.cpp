// Qt's own texts in the programs' language.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QLibraryInfo>
#include <QtCore/QTranslator>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>

#include "hmqt/Translations.h"

namespace {

TEST(QtTranslations, QtsOwnTextsSpeakGermanOnce) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!QFile::exists(folder + "/qtbase_de.qm"))
    GTEST_SKIP() << "Qt's German translations are not installed (no qtbase_de.qm in " << folder.toStdString()
                 << "; Debian package qt6-translations-l10n, listed in scripts/install-deps)";
  auto translators = [] {
    return QCoreApplication::instance()->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly);
  };
  const auto before = translators().size();
  ASSERT_TRUE(hmqt::InstallQtTranslations());
  ASSERT_TRUE(hmqt::InstallQtTranslations());  // the second call finds the first's
  EXPECT_EQ(translators().size(), before + 1);

  QDialogButtonBox box(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove('&'), QStringLiteral("Abbrechen"));
  EXPECT_EQ(box.button(QDialogButtonBox::Save)->text().remove('&'), QStringLiteral("Speichern"));
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Suchen in:"));

  // A locale Qt has no catalogue for installs nothing.
  EXPECT_FALSE(hmqt::InstallQtTranslations(QLocale(QLocale::Zulu, QLocale::SouthAfrica)));
  EXPECT_EQ(translators().size(), before + 1);
  // The application's translators go with it; here they go now, so that
  // the other tests see Qt's own texts.
  qDeleteAll(translators());
}

}  // namespace
