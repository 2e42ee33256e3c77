// The welcome and finish pages, the proxy settings and the two hint
// dialogs with their countdown.
#pragma once

#include <QtWidgets/QDialog>

#include <string>
#include <vector>

#include "WizardPage.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace hmqt {
class Profile;
}

namespace freshet {

class CProxySettingsDlg : public QDialog {
 public:
  CProxySettingsDlg(hmqt::Profile& profile, std::string name, int type, QWidget* parent = nullptr);
  const std::string& ProxyName() const { return name_; }
  int ProxyType() const { return type_; }
  void accept() override;
  QRadioButton* Radio(int type) const;
  QLineEdit* NameField() const { return edit_; }

 private:
  hmqt::Profile& profile_;
  std::string name_;
  int type_;
  QRadioButton* system_;
  QRadioButton* direct_;
  QRadioButton* named_;
  QLineEdit* edit_;
};

class CWelcomePage : public WizardPage {
 public:
  CWelcomePage(hmqt::Profile& profile, std::string proxyName, int proxyType,
               const std::vector<CUpdateWorker*>& workers);
  const std::string& ProxyName() const { return proxyName_; }
  int ProxyType() const { return proxyType_; }
  QPushButton* ConfigureButton() const { return configure_; }

 private:
  hmqt::Profile& profile_;
  std::string proxyName_;
  int proxyType_;
  QPushButton* configure_;
};

class CFinishPage : public WizardPage {
 public:
  // installed: the products the run installed; when none, nothingBecause
  // says why nothing was.
  CFinishPage(const std::vector<CUpdateWorker*>& workers, const std::vector<std::string>& installed,
              const std::string& nothingBecause);

 protected:
  void OnOk() override;

 private:
  std::vector<CUpdateWorker*> workers_;
};

// CNoConnectionHintDlg and CHangUpHintDlg: one class, one row each.
class HintDialog : public QDialog {
 public:
  enum class Kind { NoConnection, HangUp };
  // server: the server and port tried (named in the hint of no connection).
  explicit HintDialog(Kind kind, QWidget* parent = nullptr, const std::string& server = "");
  // One tick of the countdown (the timer's).
  void Tick();
  QPushButton* OkButton() const { return ok_; }
  QTimer* Timer() const { return timer_; }

 private:
  const struct HintRow* row_;
  int counter_;
  QPushButton* ok_;
  QTimer* timer_;
};

}  // namespace freshet
