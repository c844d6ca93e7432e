#pragma once

#include <string>
#include <string_view>

// How every host shows a name or a path to people. `text` with every byte
// that does not belong to a printable UTF-8 character shown as \xNN: control
// bytes (ESC, CR, BEL...), DEL, C1 controls and bytes that are not UTF-8.
// Nothing from an archive or a command line can then drive the terminal.
std::string Escaped(std::string_view text);
