// Waiting in a GUI test for something the program does in its own time.
#pragma once

#include <functional>

namespace testsupport {

// Waits until `done` holds, at most `ms` milliseconds, with the event loop
// running all the while; whether `done` held. QTest::qWaitFor sleeps
// between its looks: the web engine, which does its share of every page
// load on this thread, sleeps with it, and a report that takes the
// program a tenth of a second takes seconds. `done` is looked at every
// 20 ms, between turns of the event loop.
bool WaitFor(const std::function<bool()>& done, int ms);

}  // namespace testsupport
