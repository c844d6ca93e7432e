/*
 * Holds one table that pairs raw stored names with whether extraction takes them and how they are
 * shown. The accepted names come first, the refused ones after them. The table is built on the
 * first call, and callers share it by reference.
 */
#include "tests/support/stored_names.h"

// The refused rows cover names of dots alone, separators and other characters Windows reserves,
// control bytes, bytes without a character, a trailing dot or space, and device names in either
// case, with or without an extension. Accepted rows such as COM10, ACON and NULL mark where those
// rules stop.
const std::vector<tcStoredName>& StoredNames() {
    // Some literals are split, as "A\xa0" "B" is, because a hex escape swallows every hex digit
    // after it, and B is one. The stored bytes are Windows-1252: 0x80 is the euro sign and shows
    // as e2 82 ac, while c3 a4, though valid UTF-8, counts as two characters.
    static const std::vector<tcStoredName> names = {
        {"ARCH3D.BSA", true, "ARCH3D.BSA"},
        {"...X", true, "...X"},
        {".hidden", true, ".hidden"},
        {"CONSOLE.BSA", true, "CONSOLE.BSA"},
        {"COM10", true, "COM10"},
        {"COM", true, "COM"},
        {"ACON", true, "ACON"},
        {"NULL", true, "NULL"},
        {"A B.SND", true, "A B.SND"},
        {"\xe4\xf6\xfc.BSA", true, "\xc3\xa4\xc3\xb6\xc3\xbc.BSA"}, // äöü
        {"\xc3\xa4.BSA", true, "\xc3\x83\xc2\xa4.BSA"},             // two characters: Ã¤
        {"\x80\x99.SND", true, "\xe2\x82\xac\xe2\x84\xa2.SND"},     // €™
        {"COM\xbc", true, "COM\xc2\xbc"},                           // ¼ is no port number
        {"A\xa0"
         "B",
         true, "A\\u{00A0}B"}, // a no-break space is shown, not taken for a space
        {"A\xad"
         "B",
         true, "A\\u{00AD}B"}, // a soft hyphen is shown
        {"", false, ""},
        {".", false, "."},
        {"..", false, ".."},
        {"...", false, "..."},
        {"A\\B", false, "A\\B"},
        {"A/B", false, "A/B"},
        {"\\", false, "\\"},
        {"A\\x1b", false, "A\\\\x1b"}, // spells an escape, shown apart from one
        {"../GOOD", false, "../GOOD"},
        {"C:X", false, "C:X"},
        {"A<B", false, "A<B"},
        {"A>B", false, "A>B"},
        {"\"Q\"", false, "\"Q\""},
        {"A|B", false, "A|B"},
        {"WHY?", false, "WHY?"},
        {"*.BSA", false, "*.BSA"},
        {"\x1b[2J", false, "\\x1b[2J"},
        {"\x1b]0;pwn\x07", false, "\\x1b]0;pwn\\x07"},
        {"OK\rFAKE.BSA", false, "OK\\x0dFAKE.BSA"},
        {"TAB\tX", false, "TAB\\x09X"},
        {"DEL\x7f", false, "DEL\\x7f"},
        {"A\x81"
         "B",
         false, "A\\x81B"}, // undefined in Windows-1252: shown as the byte
        {"\x8d.BSA", false, "\\x8d.BSA"},
        {"\x8f", false, "\\x8f"},
        {"\x90", false, "\\x90"},
        {"X\x9d", false, "X\\x9d"},
        {"ARCH3D.BSA.", false, "ARCH3D.BSA."},
        {"ARCH3D.BSA ", false, "ARCH3D.BSA "},
        {"CON", false, "CON"},
        {"con", false, "con"},
        {"Prn.txt", false, "Prn.txt"},
        {"AUX", false, "AUX"},
        {"aux.BSA", false, "aux.BSA"},
        {"NUL", false, "NUL"},
        {"nul.snd", false, "nul.snd"},
        {"NUL .SND", false, "NUL .SND"},
        {"COM0", false, "COM0"},
        {"COM1", false, "COM1"},
        {"com9.bsa", false, "com9.bsa"},
        {"LPT0.SND", false, "LPT0.SND"},
        {"LPT1", false, "LPT1"},
        {"LPT9.X.Y", false, "LPT9.X.Y"},
        {"COM\xb9", false, "COM\xc2\xb9"}, // COM¹
        {"com\xb2.dat", false, "com\xc2\xb2.dat"},
        {"LPT\xb3", false, "LPT\xc2\xb3"},
        {"CONIN$", false, "CONIN$"},
        {"conout$.dat", false, "conout$.dat"},
    };
    return names;
}
