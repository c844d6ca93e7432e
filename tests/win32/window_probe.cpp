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
//   window_probe text TITLE ID          the text of control ID, in UTF-8
//   window_probe menu TITLE             "1" while a menu of its thread is
//                                       open, such as its system menu, else "0"
//   window_probe focused TITLE          the id of the control that holds the
//                                       keyboard focus, "0" for the window
//                                       itself; status 1 when the focus is
//                                       elsewhere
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

#include "text_and_paths/wide_text.h"

namespace {

int Usage() {
    std::fputs(
        "usage: window_probe rect|enabled|owner|move|settext|text|menu|focused TITLE [ARGS]\n",
        stderr);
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

// GetWindowTextW reads no control of another process: its window sends
// no WM_GETTEXT across.
std::string ControlText(HWND control) {
    std::wstring text(static_cast<std::size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0)) + 1,
                      L'\0');
    text.resize(
        static_cast<std::size_t>(SendMessageW(control, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                              reinterpret_cast<LPARAM>(text.data()))));
    return Utf8FromWide(text);
}

// Menus open in windows of the system's menu class, one per open level.
bool MenuOpen(HWND window) {
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    for (HWND menu = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); menu;
         menu = FindWindowExW(nullptr, menu, L"#32768", nullptr)) {
        if (IsWindowVisible(menu) && GetWindowThreadProcessId(menu, nullptr) == thread) {
            return true;
        }
    }
    return false;
}

int PrintFocus(HWND window) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) || !info.hwndFocus ||
        (info.hwndFocus != window && !IsChild(window, info.hwndFocus))) {
        return 1;
    }
    std::printf("%d\n", info.hwndFocus == window ? 0 : GetDlgCtrlID(info.hwndFocus));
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
    if (command == "text" && argc == 4) {
        if (!item(argv[3])) {
            return 1;
        }
        std::puts(ControlText(item(argv[3])).c_str());
        return 0;
    }
    if (command == "focused" && argc == 3) {
        return PrintFocus(window);
    }
    if (command == "menu" && argc == 3) {
        std::puts(MenuOpen(window) ? "1" : "0");
        return 0;
    }
    return Usage();
}
