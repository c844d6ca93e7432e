#include "archive/layout.h"

#include "archive/utf8_text.h"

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

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;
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

// Windows ignores case in file names; of the letters a stored name can hold
// (Windows-1252's), these are the small ones and their capitals.
char32_t CapitalOf(char32_t point) {
    if ((point >= 'a' && point <= 'z') || (point >= 0xE0 && point <= 0xFE && point != 0xF7)) {
        return point - 0x20;
    }
    switch (point) {
    case 0xFF: return 0x178;
    case 0x153: return 0x152;
    case 0x161: return 0x160;
    case 0x17E: return 0x17D;
    default: return point;
    }
}

// Besides the folder separators, the characters that Windows keeps out of
// file names, and the undefined bytes of Windows-1252.
bool IsRefusedCharacter(char32_t point) {
    return point < 0x20 || point == 0x7F || point == REPLACEMENT_CHARACTER ||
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
        if (byte >= 0x80 && byte <= 0x9F) {
            const char16_t point = WINDOWS_1252_HIGH[byte - 0x80];
            AppendUtf8(name, point != 0 ? point : REPLACEMENT_CHARACTER);
        } else {
            AppendUtf8(name, byte);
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
    return !IsDeviceName(name);
}

bool IsSameFileName(std::string_view a, std::string_view b) {
    while (!a.empty() && !b.empty()) {
        if (CapitalOf(TakeCharacter(a)) != CapitalOf(TakeCharacter(b))) {
            return false;
        }
    }
    return a.empty() && b.empty();
}
