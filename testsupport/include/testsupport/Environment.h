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

// Gives the running test a registry database of its own (empty, in a
// folder of its own), as the process per test that CTest starts does: for
// tests whose program stores values or registers classes that later tests
// must not find. UseProcessRegistry goes back to RegistryPath().
void UseOwnRegistry();
void UseProcessRegistry();

// Runs the current test again in a process of its own (this program with a
// filter for just this test, in the same environment) and fails the test
// when that run fails. For a test whose starting point only a fresh process
// gives, such as a library that earlier tests of the program loaded and
// that stays loaded: run whole, the program still checks it as CTest does.
// Called inside such a run it fails instead (the starting point is missing
// even there).
void RunCurrentTestAlone();

// The bytes of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);
// Writes a file's bytes, creating its folder; false when it cannot.
bool WriteFile(const std::string& path, const std::string& bytes);

// Runs body with the process's file-size limit at bytes (SIGXFSZ ignored),
// so that a write beyond it fails midway (CI runs as root, for whom a
// read-only folder is no obstacle). False when the limit cannot be set.
bool WithFileSizeLimit(unsigned long bytes, const std::function<void()>& body);

}  // namespace testsupport
