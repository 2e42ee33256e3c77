#include "testsupport/Wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace testsupport {

bool WaitFor(const std::function<bool()>& done, int ms) {
  const QDeadlineTimer deadline(ms);
  // `done` is looked at here, between turns of the loop, never from inside
  // it: a turn may run the program's own waits (a script's answer, a
  // calculation that keeps the window alive), and a look from inside one
  // would run the test's scripts in the middle of the program's.
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QEventLoop loop;
    QTimer::singleShot(int(std::clamp<qint64>(deadline.remainingTime(), 1, 20)), &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

}  // namespace testsupport
