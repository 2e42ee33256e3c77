// The program folder of a test that starts the main program: a folder of
// the test's own holding the staged component libraries and the shipped
// data, made the process's program folder.
#pragma once

#include <filesystem>
#include <string>

#include "app/CVokApp.h"
#include "com/coapi.h"
#include "testsupport/Environment.h"

namespace merulin::test {

// The test's folder, ending in "/".
inline std::string StagedProgramFolder() {
  namespace fs = std::filesystem;
  const std::string folder = testsupport::CurrentTestDir() + "/";
  com::SetProgramFolder(folder);
  for (const std::string& file : CVokApp::ComponentFiles())
    fs::copy_file(fs::path(STAGE_DIR) / file, fs::path(folder) / file, fs::copy_options::overwrite_existing);
  fs::copy(fs::path(STAGE_DIR) / "system", fs::path(folder) / "system",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  return folder;
}

}  // namespace merulin::test
