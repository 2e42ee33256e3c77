// Vigilo, the log monitor: shows the log lines the suite's programs send.
//   Vigilo [-i <registry key>]     (default key "HALVEMARK\Xq")
//   Vigilo --help                  the usage text, which names the command
//                                  that shows Merulin's lines
#include <QtWidgets/QApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "CVigiloApp.h"
#include "hmqt/Translations.h"
#include "vigilo/core/CCommandLine.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  // Before the application object, so the text comes without a display.
  if (vigilo::CCommandLine(args).HelpAsked()) {
    std::fputs(vigilo::CCommandLine::Usage(), stdout);
    return 0;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vigilo");
  hmqt::InstallQtTranslations();
  vigilo::CVigiloApp monitor(args);
  return QApplication::exec();
}
