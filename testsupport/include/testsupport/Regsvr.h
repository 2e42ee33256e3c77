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

// Registers library with RunRegsvr for the registry the process uses now
// ($HALVEMARK_REGISTRY), once: a later call for the same library returns 0
// without starting regsvr while that registry is the same file (not
// removed and made again) and no RunRegsvr with "-u" has run since. For
// fixtures that need a server registered in every case: regsvr loads the
// library with everything it links, a good part of a second of the
// sanitizer build's time each start.
int RegisterOnce(const std::string& library, const std::string& fallbackBinaryDir);

}  // namespace testsupport
