#pragma once

#include <string>
#include <string_view>

// How every host shows a name or a path to people, one rule for all:
// - every byte that does not belong to a printable UTF-8 character as \xNN:
//   control bytes (ESC, CR, BEL...), DEL, C1 controls and bytes that are
//   not UTF-8, so that nothing from an archive or a command line can drive
//   the terminal;
// - the characters that show as nothing or as a plain space, yet make a
//   name differ, as \u{202E}: Unicode's format characters (Cf), the line
//   and paragraph separators (U+2028, U+2029), the default ignorable code
//   points (U+00AD, U+034F, U+115F, U+180B-U+180F, U+200B-U+200F, U+202A-
//   U+202E, U+2060-U+206F, U+3164, U+FE00-U+FE0F, U+FEFF, U+E0000-U+E0FFF
//   and their kin) and the no-break space U+00A0, so that no shown name can
//   pass for another;
// - a backslash as two where it would otherwise read as an escape, before
//   another backslash, before what is shown escaped, or before "x" and two
//   hex digits or "u{", so that what the escapes print can only come from
//   them (a stored "\u{202E}" shows as "\\u{202E}") while a path's
//   separators stay single: C:\DAGGER\ARENA2 shows as it is.
// Everything else shows as it is.
std::string Escaped(std::string_view text);

// A path or name as the program's messages quote it: between single quotes,
// as it is; whoever shows the message escapes it.
std::string Quoted(std::string_view text);
