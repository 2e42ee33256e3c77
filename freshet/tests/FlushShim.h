// A recording shim for the updater's file calls: this test program's own
// rename, mkdir, fsync and link stand before the C library's (the updater's
// code is linked into it). While recording is on, each call is noted with
// its paths ("rename <from> <to>", "mkdir <path>", "fsync <path>", "link
// <from> <to>"); a rename to a chosen path can be made to fail.
#pragma once

#include <string>
#include <vector>

namespace freshet::test::shim {

void StartRecording();
// The calls noted since StartRecording; recording stops.
std::vector<std::string> StopRecording();
// Renames to path fail with err from now on ("" ends that).
void FailRenamesTo(const std::string& path, int err);

}  // namespace freshet::test::shim
