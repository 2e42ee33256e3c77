// The module's string table, the version data compiled into the module
// and the about box that shows them.
#pragma once

#include <cstdint>
#include <string>

class QDialog;
class QWidget;

namespace stereon {

// The texts of the string table by id ("" for an unknown id).
const char* StereonString(int id);

// The version data of the module: file and product version (most
// significant part first) and the five texts.
struct ControlVersionInfo {
  std::uint16_t fileVersion[4] = {};
  std::uint16_t productVersion[4] = {};
  std::string CompanyName, FileDescription, LegalCopyright, ProductName, ProductVersion;
};
ControlVersionInfo ReadControlVersionInfo();

// The about box: title string 201 with the control's name, then the
// product name, the version and the copyright (strings 202 to 204).
void FillAboutBox(QDialog& dialog, const ControlVersionInfo& info);
// Shows it modally through the dialog runner.
void ShowAboutBox(QWidget* parent);

}  // namespace stereon
