// The record of a test program's cases, which proves that a group of cases
// ran to its end, and the watchdog that stops a case at its time limit.
//
// CTest runs each group of cases through hm_test_guard (testsupport/guard),
// which names the record file in HM_TEST_CASE_RECORD and the limit of a
// single case in seconds in HM_TEST_CASE_TIMEOUT. The record is a text file
// of tab-separated lines, each written with one write() as it happens, so
// that it holds everything up to the moment the process ended, whatever
// ended it:
//   pid <pid>                      the test program's process
//   plan <Suite.Case>              a case the group runs, in order
//   disabled <Suite.Case>          a disabled case of the group (not run)
//   start <Suite.Case>             the case began
//   end <Suite.Case> <result> [<reason>]
//                                  passed, failed or skipped (with the reason)
//   outside <where> <message>      a failure outside any case: where is "the
//                                  set-up of <Suite>", "the tear-down of
//                                  <Suite>" or an environment's; the cases
//                                  of a suite whose set-up failed end as
//                                  failed, with that failure as the reason
//   timeout <what> <seconds>       the watchdog stopped the program there:
//                                  a case, "the set-up of <Suite>", the time
//                                  after a case, or "das Programmende nach
//                                  <Suite.Case>" (after the results)
//   child <Suite.Case> <pid>       a forked child came back from that case
//                                  into the test program (and was ended)
//   finished <passed|failed>       every case has run, the results are
//                                  written; GoogleTest's verdict (its exit
//                                  status 0 or 1 follows)
// The guard adds "status <code> <text>" when the program has ended, and
// "limit <seconds>" where it stopped the group at the group's limit.
// Backslashes, tabs and line breaks in a field are escaped (\\, \t, \n).
#pragma once

namespace testsupport {

// Installs the record and the watchdog as the environment asks (after
// InitGoogleTest, before RUN_ALL_TESTS); without those variables it does
// nothing. The record's variable is removed from the environment, so that a
// test program the cases start again (RunCurrentTestAlone) keeps no record
// over this one's; the limit stays, and watches such a run as well.
void WatchCases();

}  // namespace testsupport
