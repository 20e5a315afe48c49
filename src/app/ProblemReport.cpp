/*
 * Prints one prefixed line to standard error, passing the length because a string_view need not be
 * zero-terminated.
 */
#include "app/ProblemReport.h"

#include <cstdio>

namespace larkspin {

void reportProblem(std::string_view problem) {
  std::fprintf(stderr, "larkspin: %.*s\n", static_cast<int>(problem.size()), problem.data());
  std::fflush(stderr);
}

}  // namespace larkspin
