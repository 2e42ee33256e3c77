// Where a program keeps the user's own data: the master-data parts
// ("config/D|A/*.cfg"), the address book ("config/") and the temporary
// files ("temp/").
//
// Where the program folder's "userdata" can be written (a user's own
// install), it stays the one place every user of the install shares. Where
// it cannot (an administrator's install owned by root), each user keeps
// their data in "$XDG_DATA_HOME/halvemark/userdata" ("~/.local/share/..."
// without XDG), seeded the first time from what the program folder's
// "userdata/config" holds. The choice is made once a process.
#pragma once

#include <functional>
#include <string>

namespace hmqt {

// The folder (ending in "/") for programFolder (ending in "/"). When the
// user's folder cannot be made, the program folder's "userdata/" is given,
// whose failures are told where it is written.
std::string UserDataFolder(const std::string& programFolder);

// What to tell the user once: where their data are kept, when this process
// made the user's folder. "" otherwise; the note is given out once.
std::string TakeUserDataNote();

// Replaces the check whether a folder may be written (tests; an empty one
// restores the default) and forgets the choices made.
void SetFolderWritableCheck(std::function<bool(const std::string& folder)> check);

}  // namespace hmqt
