// Per-process test environment: every test program run gets its own
// temporary folder holding the registry database, a program folder and the
// monitor socket folder, so that test cases run in parallel never meet.
#pragma once

#include <functional>
#include <string>

namespace testsupport {

// The temporary folder of this test process (removed at exit).
const std::string& TempDir();
// The registry database file ($HALVEMARK_REGISTRY).
const std::string& RegistryPath();
// The source and build trees (from the environment CTest sets).
std::string SourceDir();
std::string BinaryDir();
// A fresh sub-folder of TempDir() named after the running test.
std::string MakeTestDir(const std::string& name);
// A fresh sub-folder of TempDir() for the running test case, named after
// its suite and name.
std::string CurrentTestDir();

// The bytes of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);
// Writes a file's bytes, creating its folder; false when it cannot.
bool WriteFile(const std::string& path, const std::string& bytes);

// Runs body with the process's file-size limit at bytes (SIGXFSZ ignored),
// so that a write beyond it fails midway (CI runs as root, for whom a
// read-only folder is no obstacle). False when the limit cannot be set.
bool WithFileSizeLimit(unsigned long bytes, const std::function<void()>& body);

}  // namespace testsupport
