#pragma once
// Standard error as the kit writes it (error_output.cpp): the kit's lines,
// written at once or not at all, and the relay in front of standard error for
// what the libraries under the kit write there. The whole kit writes its
// lines here; the SDL backend runs the relay from its start to its end.
#include <string>

namespace kit {

// One line on standard error, written at once or not at all: a pipe or a
// terminal without room for it now, or that nobody reads, drops it. While
// the relay runs, it goes to the standard error the program was given. From
// any thread, also while the relay starts or ends.
void WriteErrorLine(const std::string& text);

// A message as one line "caption: text" on standard error, for where no box can be shown.
void PrintMessage(const std::string& text, const std::string& caption);

// Where standard error is a pipe, a FIFO or a socket: from now on what
// anything writes there goes through a pipe of the kit's own, and a thread
// copies it on in the same way, at once or not at all, so that no library's
// line can hold the program. False where standard error stays as it is.
bool StartErrorRelay();
// Standard error as the program was given it, back first; then what the
// relay still holds, and what writes already under way bring within a
// moment, is copied on as far as there is room, no line that came whole cut
// in two. A child that holds the relay's pipe is not waited for.
void EndErrorRelay();

}  // namespace kit
