// Linked into the tests, benchmarks and fuzz replays only (never into a
// program of the program folder): before main, names the build tree in
// HM_BUILD_TREE, so that these programs, and the staged programs they
// start, load the libraries built in the tree (test servers, the staged
// components) while they lie in it. A value already set stays.
#include <cstdlib>

namespace {

[[maybe_unused]] const bool kTrusted = [] { return ::setenv("HM_BUILD_TREE", HM_BUILD_TREE, 0) == 0; }();

}  // namespace
