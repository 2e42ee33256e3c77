// Registering a server library in a test: the staged regsvr run in a child
// process.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Runs the staged regsvr silently ("-s") with args from the build tree
// (BinaryDir(), else fallbackBinaryDir); its exit code, -1 when it did not
// run to its end.
int RunRegsvr(const std::vector<std::string>& args, const std::string& fallbackBinaryDir);

}  // namespace testsupport
