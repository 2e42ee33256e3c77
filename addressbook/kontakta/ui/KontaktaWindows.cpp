#include "KontaktaWindows.h"

#include <QApplication>

#include "BookFile.h"
#include "CAddressManager.h"
#include "CMainFormDlg.h"
#include "corelet/CMonitor.h"
#include "hmqt/Runners.h"
#include "hmqt/Translations.h"

namespace kontakta {

void InstallWindows() {
  addressbook::CAddressManager::SetWindowRunner([](addressbook::CAddressManager& manager,
                                                   const std::string& presetId) -> LONG {
    if (QApplication::instance() == nullptr) {
      zel::CMonitor::getMonitor()->send(zel::LEVEL_ERROR, "CAddressManager::OpenWindow - no application to show windows in");
      return 2;
    }
    // The host may be no program of the suite: Qt's own texts in German.
    hmqt::InstallQtTranslations();
    addressbook::CPersonCollection& book = manager.Book();
    // The window shows the file's entries: what another program saved
    // since the book read or wrote its file is taken first.
    TakeBookFileChanges(QApplication::activeWindow(), book, "CAddressManager::OpenWindow");
    CMainFormDlg window(&book, presetId.empty() ? nullptr : book.Lookup(presetId), &manager,
                        QApplication::activeWindow());
    // 1 (IDOK) when the window closed through its closing commands, else 2.
    return hmqt::ExecDialog(window) == 1 ? 1 : 2;
  });
  // The server's Save of its book's file goes through the same merge.
  addressbook::CAddressManager::SetBookSaver([](addressbook::CPersonCollection& book) {
    std::string failure;
    return SaveBookFile(QApplication::activeWindow(), book, "CAddressManager::Save", failure);
  });
}

}  // namespace kontakta
