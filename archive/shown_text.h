#pragma once

#include <string>
#include <string_view>

// How every host shows a name or a path to people. `text` with every byte
// that does not belong to a printable UTF-8 character shown as \xNN: control
// bytes (ESC, CR, BEL...), DEL, C1 controls and bytes that are not UTF-8.
// Nothing from an archive or a command line can then drive the terminal.
// The invisible format characters (Unicode's Cf: U+200B-U+200F, U+202A-
// U+202E, U+2060-U+2064, U+2066-U+2069, U+FEFF and their kin) are shown as
// \u{202E}, so that no shown name can pass for another.
std::string Escaped(std::string_view text);

// A path or name as the program's messages quote it: between single quotes,
// as it is; whoever shows the message escapes it.
std::string Quoted(std::string_view text);
