#include "hmqt/Translations.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLibraryInfo>
#include <QtCore/QTranslator>

#include "corelet/CMonitor.h"

namespace hmqt {

QLocale ProgramLocale() { return QLocale(QLocale::German, QLocale::Germany); }

bool InstallQtTranslations(const QLocale& locale) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  // The translator is the application's child, named after its locale, so
  // that a second call finds it instead of stacking another.
  const QString name = QStringLiteral("hmqt.QtTranslations.") + locale.name();
  if (app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly)) return true;
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto* translator = new QTranslator(app);
  translator->setObjectName(name);
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
    delete translator;
    zel::CMonitor::getMonitor()->send(3, "InstallQtTranslations - no Qt translations for " +
                                             locale.name().toStdString() + " in " + folder.toStdString());
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

}  // namespace hmqt
