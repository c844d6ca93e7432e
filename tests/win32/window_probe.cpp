// dialog_under_wine.sh's eyes and hands inside Wine, for what X and xdotool
// cannot see or do: a top-level window of another program, by its title.
//
//   window_probe rect TITLE [ID]        its screen rectangle, or that of its
//                                       control ID: "left top right bottom"
//   window_probe enabled TITLE          "1" while it takes input, else "0"
//   window_probe owner TITLE            the title of its owner; empty for none
//   window_probe move TITLE X Y         moves its top-left corner to X, Y
//   window_probe settext TITLE ID FILE  sets the text of control ID to the
//                                       UTF-8 text of FILE, as WM_SETTEXT
//
// settext stands in for typing: xdotool types a character that the keyboard
// layout lacks by remapping a key, which Wine does not notice.
//
// Exit status 1 when there is no such window or control, 2 for a wrong
// command line.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "archive/wide_text.h"

namespace {

int Usage() {
    std::fputs("usage: window_probe rect|enabled|owner|move|settext TITLE [ARGS]\n", stderr);
    return 2;
}

std::string TitleOf(HWND window) {
    std::wstring title(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    title.resize(static_cast<std::size_t>(
        GetWindowTextW(window, title.data(), static_cast<int>(title.size()))));
    return Utf8FromWide(title);
}

int PrintRect(HWND window) {
    RECT rect;
    if (!window || !GetWindowRect(window, &rect)) {
        return 1;
    }
    std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom);
    return 0;
}

int SetText(HWND control, const char* file) {
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    if (!control || !in) {
        return 1;
    }
    SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(WideFromUtf8(text).c_str()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return Usage();
    }
    const std::string_view command = argv[1];
    const HWND window = FindWindowW(nullptr, WideFromUtf8(argv[2]).c_str());
    if (!window) {
        std::fprintf(stderr, "window_probe: no window '%s'\n", argv[2]);
        return 1;
    }
    const auto item = [&](const char* id) { return GetDlgItem(window, std::atoi(id)); };
    if (command == "rect" && argc <= 4) {
        return PrintRect(argc == 4 ? item(argv[3]) : window);
    }
    if (command == "enabled" && argc == 3) {
        std::puts(IsWindowEnabled(window) ? "1" : "0");
        return 0;
    }
    if (command == "owner" && argc == 3) {
        const HWND owner = GetWindow(window, GW_OWNER);
        std::puts(owner ? TitleOf(owner).c_str() : "");
        return 0;
    }
    if (command == "move" && argc == 5) {
        return SetWindowPos(window, nullptr, std::atoi(argv[3]), std::atoi(argv[4]), 0, 0,
                            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)
                   ? 0
                   : 1;
    }
    if (command == "settext" && argc == 5) {
        return SetText(item(argv[3]), argv[4]);
    }
    return Usage();
}
