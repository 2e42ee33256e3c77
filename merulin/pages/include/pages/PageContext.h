// What the document view and its pages need besides the document: the main
// window (for the project data command and the print commands), the
// country, the catalogue root and the program folder. The application
// fills it (FromApp); tests fill it by hand.
#pragma once

#include <functional>
#include <string>

class CMainFrame;
class CVokApp;
class CVokDoc;
struct IZelConfigManager;

namespace merulin {

struct PageContext {
  CVokDoc* document = nullptr;
  CMainFrame* frame = nullptr;
  // "SimCountry" with the default "GERMANY".
  std::function<std::string()> country;
  // The catalogue root with a reference for the caller, or null.
  std::function<IZelConfigManager*()> catalogue;
  // The project data command of the main window.
  std::function<void()> projectData;
  // Ending in "/".
  std::string programFolder;

  std::string Country() const { return country ? country() : std::string("GERMANY"); }
  IZelConfigManager* Catalogue() const { return catalogue ? catalogue() : nullptr; }
  static PageContext FromApp(CVokApp& app, CVokDoc& document);
};

// One page of the document view: it hears the document's hints as the view
// passes them on.
class IVokPage {
 public:
  virtual ~IVokPage() = default;
  virtual void OnUpdateDialog(int hint) = 0;
  // The main page's recalculation (hint 6).
  virtual void Recalculate() {}
  // The report page: whether a report is loaded, and its three commands.
  virtual bool HasReport() const { return false; }
  virtual void Print() {}
  virtual void Preview() {}
  virtual void Export() {}
};

}  // namespace merulin
