// Helpers of the administration tests: ids, results, log lines without the
// traces, a sink that records its events, and a sink advised on an object
// for the length of a scope.
#pragma once

#include <string>
#include <vector>

#include "ProjectSupport.h"
#include "TestClasses.h"

namespace qt {

// The lines of a capture without the level-6 traces.
inline std::vector<std::string> Lines(LogCapture& log) {
  std::vector<std::string> out;
  for (std::string& line : log.lines())
    if (line.rfind("6 ", 0) != 0) out.push_back(std::move(line));
  return out;
}

// An event sink that records, in order, the number each of its handlers
// passes to note.
template <class Events>
class Recorder : public Events {
 public:
  std::vector<int> seen;

 protected:
  HRESULT note(int id) {
    seen.push_back(id);
    return S_OK;
  }
};

// A sink of class Sink advised on an object while the watch lives.
template <class Sink>
struct Watch {
  Sink* sink = new Sink;
  template <class Itf>
  explicit Watch(Itf* object) {
    sink->AddRef();
    EXPECT_EQ(sink->Advise(object), S_OK);
  }
  ~Watch() {
    sink->Unadvise();
    sink->Release();
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
};

}  // namespace qt
