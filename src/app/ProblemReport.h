// The one place where a problem the listener should know about becomes a
// line on standard error. The player keeps no log; these lines are all it
// says outside its window.
#pragma once

#include <string_view>

namespace larkspin {

// Writes "larkspin: <problem>" and a line feed to standard error.
void reportProblem(std::string_view problem);

}  // namespace larkspin
