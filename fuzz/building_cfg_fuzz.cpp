// Feeds arbitrary bytes as a building configuration file and as a terminal
// file to a building's imports, with and without Overwrite. Whatever they
// take, the building exports again and a re-import of its own export
// succeeds.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "CBuilding.h"
#include "CProject.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"

namespace {

std::string TempFile() {
  std::string path = (std::filesystem::temp_directory_path() / "building_cfg_fuzz_XXXXXX").string();
  const int fd = mkstemp(path.data());
  if (fd < 0) std::abort();
  close(fd);
  return path;
}

// The two files of the run, removed when the process ends.
struct Files {
  std::string input = TempFile();
  std::string output = TempFile();
  ~Files() {
    std::error_code ignored;
    std::filesystem::remove(input, ignored);
    std::filesystem::remove(output, ignored);
  }
};

bool Flag(const VARIANT& v) { return v.vt == VT_BOOL && v.boolVal != VARIANT_FALSE; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Files files;
  const std::string& input = files.input;
  const std::string& output = files.output;
  {
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  com::ComPtr<IZelProject> project;
  if (FAILED(quadrel::CProject::CreateInstance(&project))) std::abort();
  com::ComPtr<IZelBuilding> building;
  if (project->NewBuilding(com::Bstr("B").get(), &building) != S_OK) std::abort();
  com::Bstr in(input);
  com::Bstr out(output);
  for (bool overwrite : {false, true}) {
    VARIANT flag, done;
    VariantInit(&flag);
    VariantInit(&done);
    flag.vt = VT_BOOL;
    flag.boolVal = overwrite ? VARIANT_TRUE : VARIANT_FALSE;
    if (building->ImportBuildingCfg(in.get(), flag, &done) != S_OK) std::abort();
    if (building->ImportTerminals(in.get(), flag, &done) != S_OK) std::abort();
  }
  VARIANT done;
  VariantInit(&done);
  if (building->ExportBuildingCfg(out.get(), &done) != S_OK || !Flag(done)) std::abort();
  VARIANT none;
  VariantInit(&none);
  if (building->ImportBuildingCfg(out.get(), none, &done) != S_OK || !Flag(done)) std::abort();
  if (building->ExportTerminals(out.get(), &done) != S_OK || !Flag(done)) std::abort();
  if (building->ImportTerminals(out.get(), none, &done) != S_OK || !Flag(done)) std::abort();
  return 0;
}
