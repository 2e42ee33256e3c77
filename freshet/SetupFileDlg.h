// The maintainer's dialog "Setup File erzeugen": the action (a new set,
// checking a set, adding one file), the set's application name and service
// pack, the source folder, the file to add and the setup file.
#pragma once

#include <QtWidgets/QDialog>

#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace hmqt {
class Profile;
}

namespace freshet {

class CSetupFileDlg : public QDialog {
 public:
  CSetupFileDlg(hmqt::Profile& profile, QWidget* parent = nullptr);

  // Set by the caller before the dialog is shown, read after OK.
  int action = 0;
  std::string appName, servicePack, sourceFolder, fileToAdd, setupFile;

  // Shows the values and applies the stored action and folder.
  void Initialise();
  void accept() override;

  QComboBox* ActionList() const { return actionList_; }
  QLineEdit* Field(int id) const;
  QPushButton* Browse(int id) const;

 private:
  void ToControls();
  void FromControls();
  void OnActionChange();
  // Reads a configuration to show its application name and service pack.
  void ShowConfig(const std::string& path);

  hmqt::Profile& profile_;
  QComboBox* actionList_;
  QLineEdit* app_;
  QLineEdit* pack_;
  QLineEdit* folder_;
  QLineEdit* add_;
  QLineEdit* setup_;
  QPushButton* browseFolder_;
  QPushButton* browseAdd_;
  QPushButton* browseSetup_;
};

// The maintainer mode: shows the dialog and carries out its action. The
// set is signed when the profile's "Settings"/"SigningKey" names the secret
// key. Adding a file changes the set in the output folder: its
// configuration there lists the file too and the set is signed again; a
// file is not added without a usable key.
void RunMaintainer(hmqt::Profile& profile);

}  // namespace freshet
