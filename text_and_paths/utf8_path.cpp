/*
 * Converts between UTF-8 text and filesystem paths by way of char8_t strings, which the library
 * reads as UTF-8 on every platform. SystemPath builds on this and lengthens only what Windows
 * needs lengthened.
 */
#include "text_and_paths/utf8_path.h"

std::filesystem::path PathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

std::filesystem::path SystemPath(std::string_view utf8) {
    std::filesystem::path path = PathFromUtf8(utf8);
#if defined(_WIN32)
    // Room for the names joined to a folder's path, and their ".part".
    constexpr std::size_t CLASSIC_LIMIT = 200;
    const std::wstring_view verbatim = L"\\\\?\\";
    if (path.native().starts_with(verbatim)) {
        return path;
    }
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    // A short path goes back as given, so a relative one stays relative.
    if (error || full.native().size() < CLASSIC_LIMIT) {
        return path;
    }
    const std::wstring text = full.make_preferred().native();
    if (text.starts_with(L"\\\\")) {
        // \\server\share\a becomes \\?\UNC\server\share\a: the two leading backslashes give way to
        // the prefix.
        return std::wstring(verbatim) + L"UNC\\" + text.substr(2);
    }
    return std::wstring(verbatim) + text;
#else
    return path;
#endif
}
