// A stand-in for the application behind the main window (CMainFrame::Owner)
// in tests and benchmarks that make the window without the application: a
// German catalogue "unbenannt" that is open with its project, whose save
// prompt always agrees, with neither a catalogue root nor an address book.
// The program folder is what the caller sets (empty by default); the
// texture reloads the frame asks for are counted.
#pragma once

#include <functional>
#include <string>

#include "shell/CMainFrame.h"

namespace testsupport {

struct FrameOwner : CMainFrame::Owner {
  std::string folder;
  int reloads = 0;

  std::string GetProgramFolder() override { return folder; }
  std::string GetSimCountry(bool) override { return "GERMANY"; }
  IDispatch* GetConfigManager() override { return nullptr; }
  bool HasActiveDocument() override { return true; }
  bool HasProject() override { return true; }
  bool QuerySaveModified() override { return true; }
  bool LeaveFor(const std::function<bool()>& replace) override { return replace(); }
  std::string GetProjectTitle() override { return "unbenannt"; }
  IDispatch* GetAdressManager() override { return nullptr; }
  void ReloadTextures() override { ++reloads; }
};

}  // namespace testsupport
