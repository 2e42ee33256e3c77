// Linked into every benchmark: the heap set as Merulin sets it at its start
// (see merulin/app/src/main.cpp), before anything is measured: large pages
// (the benchmark starts itself again, with its arguments read back from
// /proc) and the freed heap kept.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "corelet/ProcessHeap.h"

namespace {

bool SetHeap() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> words;
  for (std::size_t at = 0; at < all.size();) {
    const std::size_t end = all.find('\0', at);
    words.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? all.size() : end + 1;
  }
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  zel::RestartWithLargeHeapPages(argv.data());
  return zel::KeepFreedHeap();
}

[[maybe_unused]] const bool kHeapSet = SetHeap();

}  // namespace
