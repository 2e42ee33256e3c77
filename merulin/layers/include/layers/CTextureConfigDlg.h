// "Standardeinstellungen Texturen": the default texture bitmap of each of
// the fourteen material groups, kept in the profile section
// "TextureConfig" (one value per group key, the full path of the file),
// with built-in defaults below "<program folder>system/texture". The
// chosen group's file is previewed at its own size. OK writes all
// fourteen values; Cancel nothing.
#pragma once

#include <QImage>
#include <QString>

#include <string>
#include <utility>
#include <vector>

#include "guikit/CResizeDialog.h"

namespace guikit {
class CZelComboBox;
}  // namespace guikit
class QLineEdit;
class QGroupBox;

class CTextureConfigDlg : public guikit::CResizeDialog {
 public:
  // The group keys and default files (below the texture folder), by
  // display type 0 ... 13.
  struct Group {
    const char* key;
    const char* file;
  };
  static const Group kGroups[14];

  // programFolder: the program's folder, ending in "/".
  explicit CTextureConfigDlg(const std::string& programFolder, QWidget* parent = nullptr);

  // "<program folder>system/texture".
  std::string TextureFolder() const;
  const QString& CurrentFile() const { return m_strFile; }
  const QImage& Preview() const { return m_image; }
  guikit::CZelComboBox* GroupList() const;
  QLineEdit* FileField() const;

  void OnSelchangeGroup();
  // Button 1011 "...": a file chosen through the file runner.
  void OnChooseFile();
  void UpdateBitmap();

 protected:
  void OnInitDialog() override;
  void accept() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::string programFolder_;
  std::vector<std::pair<QString, QString>> m_assignments;  // key, path
  QString m_strGroup, m_strFile;
  QImage m_image;
  QGroupBox* previewArea_;
};
