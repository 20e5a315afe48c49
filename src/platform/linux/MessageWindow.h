// The modal message of a desktop without a toolkit: the X utility xmessage
// with an OK button, centred, titled with the caption. The text reaches it
// on its standard input, so no text can be taken for an option.
#pragma once

#include <string_view>

namespace larkspin {

// Shows the message and waits until it is dismissed. False when xmessage
// could not be started or failed (no display); the caller then prints.
bool showXMessage(std::string_view text, std::string_view caption);

}  // namespace larkspin
