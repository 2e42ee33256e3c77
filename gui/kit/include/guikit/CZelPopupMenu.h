// Context menus described by an XML menu file and a push button that drops
// down one of the program's menus.
//
// Menu file: any root; POPUP elements with NAME (a section at the top, a
// submenu text inside one) and ADMIN ("TRUE" in any case hides a
// section-level entry or an item); ITEM elements with TYPE "STRING" (a
// command: STRING child = text, METHOD child = the owner's handler name) or
// "SEPARATOR", DEFAULT "TRUE" for the section's double-click command.
// Element names compare without regard to case. Reading numbers every
// string item (TYPE "STRING" in any case, hidden ones too) in file order
// from the first command id on, whatever IDs the file holds; numbering
// stops at the last id of the owner's range (one level-4 line), so no id
// leaves the range.
#pragma once

#include <QMenu>
#include <QPoint>
#include <QPushButton>

#include <functional>
#include <memory>
#include <string>

namespace zel {
class CXmlStruct;
}

namespace guikit {

class CZelPopupMenu {
 public:
  CZelPopupMenu();
  ~CZelPopupMenu();

  bool CreatePopupMenu(const std::string& path, int firstId, int lastId);
  // Fills the menu from the section and shows it at the screen point for
  // owner; the chosen command id, 0 when the section is missing or shows
  // nothing, or nothing was chosen.
  int TrackSectionPopup(const std::string& section, const QPoint& at, QWidget* owner);
  // The section's entries in a menu (the one TrackSectionPopup shows);
  // false when the section does not exist.
  bool FillSection(const std::string& section, QMenu& menu) const;
  int GetDefaultCommand(const std::string& section) const;
  std::string GetMethodName(int commandId) const;

  // Shows a menu and answers the chosen command id (0 for none); QMenu::exec
  // until replaced (tests).
  static std::function<int(QMenu& menu, const QPoint& at)>& Tracker();

 private:
  std::unique_ptr<zel::CXmlStruct> xml_;
  std::string path_;
  int firstId_ = 0, nextId_ = 0, lastId_ = 0;
  QMenu menu_;
};

// A push button with a down arrow at its right that drops down the first
// submenu of a menu resource (1121 "Einfügen ...", 1122 "Ansicht ...")
// below itself.
class CDropMenuButton : public QPushButton {
 public:
  explicit CDropMenuButton(const QString& text, QWidget* parent = nullptr);
  // The chosen command id, 0 when nothing was chosen.
  int ShowMenu(int menuId);
  // The entries of a menu resource: command id and text (0 for a
  // separator); empty for an unknown id.
  static std::vector<std::pair<int, QString>> MenuResource(int menuId);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace guikit
