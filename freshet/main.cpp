// Freshet, the updater: brings one installed product up to date from the
// update server, or (with the flag "Setup") builds and checks update sets.
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "FreshetApp.h"
#include "hmqt/Translations.h"
#include "update/FileOps.h"
#include "update/StartReport.h"
#include "update/Startup.h"

int main(int argc, char** argv) {
  // The report of the start to Merulin, when Merulin started it.
  freshet::StartReport startReport;
  startReport.TakeFromEnvironment();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // The usage needs no display.
  if (freshet::WantsUsage(arguments)) {
    std::fputs(freshet::UsageText(std::filesystem::path(argv[0]).filename().string()).c_str(), stdout);
    return 0;
  }
  QApplication app(argc, argv);
  startReport.Report('A');
  hmqt::InstallQtTranslations();
  freshet::CFreshetApp::Environment env;
  env.programFolder = freshet::ProgramFolder();
  env.programName = std::filesystem::path(argv[0]).stem().string();
  if (const char* home = std::getenv("HOME")) env.home = home;
  env.started = [&startReport] { startReport.Report('R'); };
  int code = 0;
  {
    freshet::CFreshetApp freshetApp(env);
    code = freshetApp.InitInstance(arguments);
    // Ended before it went to work: it told the user why.
    startReport.Report('C');
  }
  return code;
}
