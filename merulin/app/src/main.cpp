// Merulin: the main program.
#include <QApplication>
#include <QStringList>
#include <cstdio>

#include "app/CVokApp.h"
#include "corelet/CMonitor.h"
#include "corelet/ProcessHeap.h"
#include "guikit/Strings.h"
#include "pages/ApplicationView.h"

using guikit::LoadString;

int main(int argc, char** argv) {
  // A large catalogue is read into large pages of memory: the program
  // starts itself again with the heap set so (nothing has run yet).
  zel::RestartWithLargeHeapPages(argv);
  // "--help" prints how to call the program and ends before anything
  // starts: no window, no display needed.
  {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (CVokApp::ParseCommandLine(arguments).help) {
      std::fputs(CVokApp::UsageText(), stdout);
      return 0;
    }
  }
  // Catalogues and models closed and read again take their memory back from
  // the heap.
  zel::KeepFreedHeap();
  zel::CMonitor::getMonitor()->initialize("SOFTWARE\\Halvemark\\Merulin");
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(LoadString(57344));
  CVokApp app;
  merulin::InstallApplicationView();
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  if (!app.InitInstance(arguments)) {
    app.ExitInstance();
    return 1;
  }
  // An automation start has no window and no client could reach it here:
  // it ends after start-up, as does a start whose window closed for the
  // updater.
  if (app.KeepsRunning()) QApplication::exec();
  return app.ExitInstance();
}
