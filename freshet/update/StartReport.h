// What Freshet tells the program that started it about its start. Merulin
// starts Freshet with two descriptors named in the environment:
// FRESHET_READY_FD, a pipe on which Freshet writes 'A' once it runs, then
// 'R' when it goes to work (its folder found and writable, or the user
// chose to go on) or 'C' when it ends after telling the user why; and
// FRESHET_STDERR_FD, the standard error to take back then (until then
// Freshet's standard error goes where Merulin reads it should Freshet end
// before its report). Merulin closes its window only on 'R'. Without the
// variables (a start by hand) nothing is reported.
#pragma once

namespace freshet {

class StartReport {
 public:
  // Takes the descriptors the environment names (never handed on to a
  // program Freshet starts) and removes the variables.
  void TakeFromEnvironment();
  // 'A' (alive), then 'R' (at work) or 'C' (ended after telling why);
  // after 'R' or 'C' the pipe is closed and the standard error taken
  // back, and later reports do nothing.
  void Report(char word);
  bool Open() const { return ready_ >= 0; }

 private:
  int ready_ = -1;
  int stderr_ = -1;
};

}  // namespace freshet
