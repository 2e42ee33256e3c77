// The temporary folders of the Merulins of one program folder: each
// instance keeps its files in "userdata/temp/<process identity>" with a
// marker ".merulin-instance" ("host=<host name>\nboot=<boot id>\n") that it
// keeps locked (flock) while it runs, and removes only the folders that it
// can prove an ended instance of this machine left behind.
#pragma once

#include <string>

namespace merulin_app {

// The marker's name inside an instance's temporary folder.
inline constexpr const char* kTempMarker = ".merulin-instance";

// Writes this instance's marker into its temporary folder and keeps it
// locked until ReleaseTempFolderMark; logged (level 4) when it cannot be
// written, and the folder is then only never taken for a leftover. Nothing
// happens once the marker is held.
void MarkTempFolder(const std::string& folder);
// Lets the marker's lock go, after the folder was removed at exit.
void ReleaseTempFolderMark();

// Removes the sub-folders of temp that ended instances of this program on
// this machine left behind: named "<digits>-<digits>", a folder (no link),
// with a marker of this host and this boot whose lock nobody holds (a
// running instance holds it as long as it runs, in whatever process
// namespace). Everything else stays: own, other names, folders without a
// marker (of an older version, or of an instance still writing it), those
// of another machine or of an earlier start of this one (which cannot be
// told from another machine of the same name), and those of instances that
// run.
void RemoveTempLeftovers(const std::string& temp, const std::string& own);

}  // namespace merulin_app
