// The baseline reader the XML benchmarks compare against: expat over the
// file in 64 KiB chunks with callbacks that do nothing.
#pragma once

#include <string>

namespace bench {
bool BareExpatParse(const std::string& path);
}  // namespace bench
