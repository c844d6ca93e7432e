#pragma once

#include <string_view>

// Whether `text`, as a program printed it, holds a control byte other than
// a line end ("\n", and on Windows also "\r\n"): the mark of a raw byte from
// an archive or a path reaching the terminal.
bool HasRawControl(std::string_view text);
