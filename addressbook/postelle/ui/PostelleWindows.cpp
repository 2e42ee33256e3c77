#include "PostelleWindows.h"

#include <QApplication>

#include "CMainFormDlg.h"
#include "COutlookManager.h"
#include "corelet/CMonitor.h"
#include "hmqt/Runners.h"
#include "hmqt/Translations.h"

namespace postelle {

void InstallWindows() {
  COutlookManager::SetWindowRunner([](COutlookManager& manager) -> LONG {
    if (QApplication::instance() == nullptr) {
      zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR, "COutlookManager::OpenWindow - no application to show windows in");
      return 2;
    }
    // The host may be no program of the suite: Qt's own texts in German.
    hmqt::InstallQtTranslations();
    CMainFormDlg window(&manager.Book(), &manager, QApplication::activeWindow());
    return hmqt::ExecDialog(window) == 1 ? 1 : 2;
  });
  COutlookManager::SetOpener([](const std::string& path) { return hmqt::OpenWithDesktop(path); });
}

}  // namespace postelle
