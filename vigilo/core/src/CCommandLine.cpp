#include "vigilo/core/CCommandLine.h"

namespace vigilo {

CCommandLine::CCommandLine(const std::vector<std::string>& args) {
  bool keyFollows = false;
  for (const std::string& arg : args) {
    const bool flag = arg.size() > 1 && (arg[0] == '-' || arg[0] == '/');
    if (flag) {
      keyFollows = arg.substr(1) == "i";
      continue;
    }
    if (keyFollows && !arg.empty()) key_ = arg;
    keyFollows = false;
  }
}

}  // namespace vigilo
