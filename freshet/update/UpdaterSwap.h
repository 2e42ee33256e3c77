// The updater's new version in a program folder: an installation brings it
// as "Freshet.ex_" (the running updater's file is replaced by a rename
// only, never written into), and it is put in place of "Freshet" after the
// installation's commit, by the updater that installed it and so with the
// rights that installed the set. Merulin does the same at its start for a
// delivery found there, where its user may write the folder.
#pragma once

#include <string>

namespace freshet {

enum class UpdaterPlacement {
  None,    // no "Freshet.ex_" in the folder
  Placed,  // "Freshet.ex_" is "Freshet" now, with the old file's mode
  Failed,  // it stays "Freshet.ex_"; reason says why
};

// Puts folder/Freshet.ex_ in place of folder/Freshet when it is a regular
// file (no link) of the folder's owner that neither group nor others may
// write: it gets the mode of the file it replaces (0755 where there is
// none) and is renamed over it, and the folder is flushed.
UpdaterPlacement PlaceDeliveredUpdater(const std::string& folder, std::string& reason);

}  // namespace freshet
