/*
 * Supplies the control's fixed texts, its version data and the about box that shows both.
 * ShowAboutBox reads the version record, lets FillAboutBox build the labels from it and runs the
 * dialog modally. Label texts come from the string table, with the single value of a pattern
 * filled in by Format. The table and the version parts are compile-time constants, so nothing here
 * depends on an earlier call.
 */
#include "CStereonAbout.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include <cstdio>

#include "hmqt/Runners.h"

namespace stereon {

namespace {
struct StringEntry {
  int id;
  const char* text;
};
constexpr StringEntry kStrings[] = {
    {1, "Stereon Control"}, {2, "Stereon Property Page"}, {200, "General"},
    {201, "About %s ..."},  {202, "%s"},                  {203, "Version: %s"},
    {204, "Copyright: %s"},
};

// Replaces the first "%s" of the string by plain text search, so a percent sign inside value is
// harmless. Format(203, "1.2") gives "Version: 1.2"; a string without "%s" comes back unchanged
// and value is dropped.
std::string Format(int id, const std::string& value) {
  const std::string pattern = StereonString(id);
  const std::size_t at = pattern.find("%s");
  if (at == std::string::npos) return pattern;
  return pattern.substr(0, at) + value + pattern.substr(at + 2);
}
}  // namespace

const char* StereonString(int id) {
  for (const StringEntry& entry : kStrings)
    if (entry.id == id) return entry.text;
  return "";
}

// The build writes the version into the module (HM_STEREON_VERSION and its
// parts), as a resource would carry it.
ControlVersionInfo ReadControlVersionInfo() {
  ControlVersionInfo info;
  const std::uint16_t parts[4] = {HM_STEREON_VERSION_MAJOR, HM_STEREON_VERSION_MINOR,
                                  HM_STEREON_VERSION_PATCH, 0};
  // File and product version get the same four parts; the last is always 0.
  for (int i = 0; i < 4; ++i) info.fileVersion[i] = info.productVersion[i] = parts[i];
  info.CompanyName = "Halvemark";
  info.FileDescription = "Stereon ActiveX-Steuerelement-Modul";
  info.LegalCopyright = "(C) Halvemark";
  info.ProductName = "Stereon";
  info.ProductVersion = HM_STEREON_VERSION;
  return info;
}

void FillAboutBox(QDialog& dialog, const ControlVersionInfo& info) {
  dialog.setWindowTitle(QString::fromStdString(Format(201, StereonString(1))));
  auto* icon = new QLabel(&dialog);
  icon->setPixmap(dialog.style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
  auto* lines = new QVBoxLayout;
  // The first number is the label's object name, not its string: label text201 shows string 202,
  // text202 shows string 203 and text203 shows string 204.
  const std::pair<int, std::string> texts[] = {{201, Format(202, info.ProductName)},
                                               {202, Format(203, info.ProductVersion)},
                                               {203, Format(204, info.LegalCopyright)}};
  for (const auto& [id, text] : texts) {
    auto* label = new QLabel(QString::fromStdString(text), &dialog);
    label->setObjectName(QStringLiteral("text%1").arg(id));
    lines->addWidget(label);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addLayout(lines, 1);
  row->addWidget(buttons, 0, Qt::AlignTop);
  // The row layout takes over the nested text layout, and the widgets have the dialog as parent,
  // so all of them go with the dialog.
  dialog.setLayout(row);
}

void ShowAboutBox(QWidget* parent) {
  QDialog dialog(parent);
  FillAboutBox(dialog, ReadControlVersionInfo());
  hmqt::ExecDialog(dialog);
}

}  // namespace stereon
