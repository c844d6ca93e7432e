#include "archive/layout.h"

#include "text_and_paths/utf8_text.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::size_t HEADER_DIRECTORY_OFFSET = 0;
constexpr std::size_t RECORD_UNPACKED_SIZE = 0;
constexpr std::size_t RECORD_FILE_NAME = 8;
constexpr std::size_t RECORD_DATA_OFFSET = 21;

std::int32_t Wrap32(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}

// What the bytes 0x80 to 0x9F stand for in Windows-1252; 0 where the code
// page leaves a byte undefined.
constexpr char16_t WINDOWS_1252_HIGH[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Where a byte that is not UTF-8 stands in a name compared by its
// characters: beyond every code point, so it equals only itself.
constexpr char32_t NOT_UTF8 = 0x110000;

// The first character of `text`, removed from it: its code point, or
// NOT_UTF8 plus the byte for a byte where no well-formed character starts.
char32_t TakeCharacter(std::string_view& text) {
    const tcUtf8Character character = FirstCharacter(text);
    if (character.length == 0) {
        const auto byte = static_cast<unsigned char>(text[0]);
        text.remove_prefix(1);
        return NOT_UTF8 + byte;
    }
    text.remove_prefix(character.length);
    return character.point;
}

// A name's characters with case folded away in full, as the file systems
// that ignore case compare names: Windows, macOS and ext4's casefold
// folders, where ß is SS. Whole for the letters a stored name can hold
// (Windows-1252's), and for the Latin, Greek and Cyrillic letters and the
// compatibility forms that fold into them, which another name of a folder
// may hold.
std::u32string Folded(std::string_view name) {
    std::u32string folded;
    while (!name.empty()) {
        const char32_t point = TakeCharacter(name);
        const bool evenIsCapital =
            (point >= 0x100 && point <= 0x137) || (point >= 0x14A && point <= 0x177);
        const bool oddIsCapital =
            (point >= 0x139 && point <= 0x148) || (point >= 0x179 && point <= 0x17E);
        if ((point >= 'A' && point <= 'Z') || (point >= 0xC0 && point <= 0xDE && point != 0xD7) ||
            (point >= 0x391 && point <= 0x3AB && point != 0x3A2) ||
            (point >= 0x410 && point <= 0x42F) || (point >= 0xFF21 && point <= 0xFF3A)) {
            folded += point + 0x20;
        } else if (point >= 0x400 && point <= 0x40F) {
            folded += point + 0x50;
        } else if (point == 0x130) {
            folded += U"i\u0307";
        } else if (point != 0x131 &&
                   ((evenIsCapital && point % 2 == 0) || (oddIsCapital && point % 2 == 1))) {
            folded += point + 1;
        } else {
            switch (point) {
            case 0xB5: folded += U'\u03BC'; break;
            case 0xDF:
            case 0x1E9E: folded += U"ss"; break;
            case 0x149: folded += U"\u02BCn"; break;
            case 0x178: folded += U'\u00FF'; break;
            case 0x17F: folded += U's'; break;
            case 0x191: folded += U'\u0192'; break;
            case 0x3C2: folded += U'\u03C3'; break;
            case 0x2126: folded += U'\u03C9'; break;
            case 0x212A: folded += U'k'; break;
            case 0x212B: folded += U'\u00E5'; break;
            case 0xFB00: folded += U"ff"; break;
            case 0xFB01: folded += U"fi"; break;
            case 0xFB02: folded += U"fl"; break;
            case 0xFB03: folded += U"ffi"; break;
            case 0xFB04: folded += U"ffl"; break;
            case 0xFB05:
            case 0xFB06: folded += U"st"; break;
            default: folded += point;
            }
        }
    }
    return folded;
}

// Windows' shell acts on these as soon as it shows the folder, or when they
// are opened: folder settings, autoplay, and links that run what they name.
bool IsShellName(std::string_view name) {
    static constexpr std::array<std::string_view, 2> NAMES = {"desktop.ini", "autorun.inf"};
    static constexpr std::array<std::string_view, 5> ENDINGS = {
        ".lnk", ".url", ".scf", ".library-ms", ".searchConnector-ms"};
    const std::u32string folded = Folded(name);
    const auto isName = [&](std::string_view shell) { return folded == Folded(shell); };
    const auto endsSo = [&](std::string_view ending) { return folded.ends_with(Folded(ending)); };
    return std::any_of(NAMES.begin(), NAMES.end(), isName) ||
           std::any_of(ENDINGS.begin(), ENDINGS.end(), endsSo);
}

// Besides the folder separators, the characters that Windows keeps out of
// file names.
bool IsRefusedCharacter(char32_t point) {
    return point < 0x20 || point == 0x7F ||
           std::u32string_view(U"<>:\"/\\|?*").find(point) != std::u32string_view::npos;
}

// Windows opens the device for these whatever follows the first dot, and
// after dropping the spaces before it. COM and LPT take a digit from 0 to 9
// or a superscript 1, 2 or 3.
bool IsDeviceName(std::string_view name) {
    static constexpr std::array<std::string_view, 6> DEVICES = {"CON", "PRN",    "AUX",
                                                                "NUL", "CONIN$", "CONOUT$"};
    static constexpr std::array<std::string_view, 13> PORT_NUMBERS = {
        "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "\u00b9", "\u00b2", "\u00b3"};
    std::string_view stem = name.substr(0, name.find('.'));
    stem = stem.substr(0, stem.find_last_not_of(' ') + 1);
    const auto isDevice = [stem](std::string_view device) { return IsSameFileName(stem, device); };
    const auto isPort = [stem](std::string_view number) {
        const std::string_view prefix = stem.substr(0, 3);
        return (IsSameFileName(prefix, "COM") || IsSameFileName(prefix, "LPT")) &&
               stem.substr(prefix.size()) == number;
    };
    return std::any_of(DEVICES.begin(), DEVICES.end(), isDevice) ||
           std::any_of(PORT_NUMBERS.begin(), PORT_NUMBERS.end(), isPort);
}

} // namespace

std::int32_t ReadInt32LE(const std::uint8_t* bytes) {
    return Wrap32(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                  static_cast<std::uint32_t>(bytes[2]) << 16 |
                  static_cast<std::uint32_t>(bytes[3]) << 24);
}

tcArchiveHeader DecodeArchiveHeader(const std::uint8_t (&bytes)[ARCHIVE_HEADER_SIZE]) {
    return {ReadInt32LE(bytes + HEADER_DIRECTORY_OFFSET)};
}

tcDirectoryRecord DecodeDirectoryRecord(const std::uint8_t (&bytes)[DIRECTORY_RECORD_SIZE]) {
    const std::uint8_t* name = bytes + RECORD_FILE_NAME;
    const std::uint8_t* nameEnd = std::find(name, name + FILE_NAME_FIELD_SIZE, 0);
    return {ReadInt32LE(bytes + RECORD_UNPACKED_SIZE),
            NameFromWindows1252(std::string_view(reinterpret_cast<const char*>(name),
                                                 static_cast<std::size_t>(nameEnd - name))),
            ReadInt32LE(bytes + RECORD_DATA_OFFSET)};
}

std::int32_t DirectoryRecordOffset(const tcArchiveHeader& header, std::int32_t index) {
    return Wrap32(static_cast<std::uint32_t>(header.directoryOffset) +
                  static_cast<std::uint32_t>(DIRECTORY_RECORD_SIZE) *
                      static_cast<std::uint32_t>(index));
}

std::int32_t FirstStreamOffset(const tcDirectoryRecord& record) {
    return Wrap32(static_cast<std::uint32_t>(record.dataOffset) +
                  static_cast<std::uint32_t>(CHUNK_HEADER_SIZE));
}

std::string NameFromWindows1252(std::string_view stored) {
    std::string name;
    for (const char c : stored) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80 || byte > 0x9F) {
            AppendUtf8(name, byte);
        } else if (const char16_t point = WINDOWS_1252_HIGH[byte - 0x80]; point != 0) {
            AppendUtf8(name, point);
        } else {
            // Kept as the byte it is, which no UTF-8 holds: shown as that
            // byte, and refused as no character at all.
            name += c;
        }
    }
    return name;
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.back() == '.' || name.back() == ' ') {
        return false;
    }
    for (std::string_view rest = name; !rest.empty();) {
        const char32_t point = TakeCharacter(rest);
        if (point >= NOT_UTF8 || IsRefusedCharacter(point)) {
            return false;
        }
    }
    return !IsDeviceName(name) && !IsShellName(name);
}

bool IsSameFileName(std::string_view a, std::string_view b) {
    return Folded(a) == Folded(b);
}
