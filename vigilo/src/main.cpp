// Vigilo, the log monitor: shows the log lines the suite's programs send.
//   Vigilo [-i <registry key>]     (default key "HALVEMARK\Xq")
#include <QtWidgets/QApplication>

#include <string>
#include <vector>

#include "CVigiloApp.h"
#include "hmqt/Translations.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vigilo");
  hmqt::InstallQtTranslations();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  vigilo::CVigiloApp monitor(args);
  return QApplication::exec();
}
