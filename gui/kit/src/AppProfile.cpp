#include "ui/AppProfile.h"

#include <QCoreApplication>

hmqt::Profile AppProfile() {
  return hmqt::Profile("Halvemark\\" + QCoreApplication::applicationName().toStdString());
}
