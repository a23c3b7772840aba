// The error texts the error display shows for an error outside any event (event type -1, no
// shader, no compiled function on the call trace): the message between a heading and an
// "at" line.
#pragma once

#include <string>

inline const std::string kErrorHeadingOutsideEvents =
    "FATAL ERROR in Vertex Shader compilation\n\nShaderName: \n\n\n";
inline const std::string kErrorTailOutsideEvents = "\n\nat unknown\n";

// The long text shown for the message.
inline std::string ErrorText_Shown(const std::string& message) {
    return kErrorHeadingOutsideEvents + message + kErrorTailOutsideEvents;
}

// The message of a shown long text; a text of another form is returned as it is.
inline std::string ErrorText_Message(const std::string& shown) {
    if (shown.size() < kErrorHeadingOutsideEvents.size() + kErrorTailOutsideEvents.size() ||
        shown.compare(0, kErrorHeadingOutsideEvents.size(), kErrorHeadingOutsideEvents) != 0 ||
        !shown.ends_with(kErrorTailOutsideEvents))
        return shown;
    return shown.substr(kErrorHeadingOutsideEvents.size(), shown.size() -
                                                               kErrorHeadingOutsideEvents.size() -
                                                               kErrorTailOutsideEvents.size());
}
