// The updater's start: the command-line flags, the product table and the
// test whether the program may replace files in its own folder.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace freshet {

// Arguments that begin with "-" or "/" are flags (value "TRUE"); the next
// argument that is no flag becomes the value of the last flag; any other
// argument is ignored. A flag "-name=value" has the value after "=".
class CFlagCommandLineInfo {
 public:
  void ParseParam(const std::string& argument);
  void Parse(const std::vector<std::string>& arguments);
  // The flag's value when present (names compared exactly).
  std::optional<std::string> GetFlagValue(const std::string& name) const;

 private:
  std::map<std::string, std::string> flags_;
  std::string last_;
};

struct ProductRow {
  const char* flag;
  const char* companyKey;
  const char* productKey;
  const char* remoteFolder;
  const char* notFoundMessage;
  const char* configMessage;
};

// The flag that names the program folder to update ("-Ordner=<folder>");
// without it Freshet updates the folder it lies in.
inline constexpr const char* kFolderFlag = "Ordner";

// Whether the arguments ask for the usage ("--help", "-h", "-?", "/?").
bool WantsUsage(const std::vector<std::string>& arguments);
// The usage text: the flags the program understands.
std::string UsageText(const std::string& programName);

// The products in the order their flags are tried.
const std::vector<ProductRow>& ProductTable();
// The first row whose flag is present, or null.
const ProductRow* SelectProduct(const CFlagCommandLineInfo& flags);

// Whether the process can create and replace files in folder (the folder of
// the running program): a file is made there and renamed over another.
// error (when given) is set to the errno of the step that failed.
bool CanReplaceFilesIn(const std::string& folder, int* error = nullptr);

// A program that runs from a folder: its process and its file's name.
struct RunningProgram {
  int pid;
  std::string name;
};
// The processes whose program file lies directly in folder (also one
// replaced since it started), but this process; in the order of their ids.
std::vector<RunningProgram> ProgramsRunningFrom(const std::string& folder);
// The question asked while programs run from folder: it names them and
// asks to end them and retry.
std::string RunningProgramsQuestion(const std::string& folder, const std::vector<RunningProgram>& running);

}  // namespace freshet
