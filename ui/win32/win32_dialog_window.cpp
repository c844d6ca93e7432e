#include "ui/win32/win32_dialog_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <filesystem>
#include <string>

#include "text_and_paths/wide_text.h"

namespace {

// The name buffer of both pickers: a path of at most MAX_PATH - 1 characters.
constexpr DWORD PATH_BUFFER_SIZE = MAX_PATH;

// The help file is the program's own path with ".HLP" for its extension.
std::wstring DefaultHelpPath() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // The length leaves out the terminator, and only the extension changes: C:\Games\Kestrune.exe
    // gives C:\Games\Kestrune.HLP.
    return std::filesystem::path(std::wstring_view(path, length))
        .replace_extension(L".HLP")
        .wstring();
}

// The file picker copies the folder it starts in, in its full form, into a
// buffer of MAX_PATH characters, and writes past it for a longer one; the
// folder picker's paths are held to the same length. Such a folder is left
// out, and the picker starts where it would without one.
std::wstring StartFolderThatFits(std::string_view folder) {
    const std::wstring wide = WideFromUtf8(folder);
    if (wide.empty()) {
        return {};
    }
    const DWORD full = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr); // with its NUL
    return full != 0 && full <= MAX_PATH ? wide : std::wstring();
}

// Opens the folder browser on the folder that it was handed, as a path.
// Wine looks for the path's items among the tree's byte for byte, access
// times included, and its own parse of the path reads the folders on the
// way, which may move their access times after it took them: the first
// try then stops short, and the next finds the times settled.
int CALLBACK SelectStartFolder(HWND browser, UINT message, LPARAM, LPARAM folder) {
    constexpr int TRIES = 3;
    if (message == BFFM_INITIALIZED) {
        for (int tries = 0; tries < TRIES; ++tries) {
            if (SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, folder)) {
                break;
            }
        }
    }
    return 0;
}

} // namespace

// Here a tcIconHandle carries the HICON itself, not a resource id as in the Qt window. The two
// conversions undo each other and neither copy nor destroy the icon.
HICON ToHIcon(tcIconHandle icon) {
    return reinterpret_cast<HICON>(static_cast<std::uintptr_t>(icon));
}

tcIconHandle ToIconHandle(HICON icon) {
    return static_cast<tcIconHandle>(reinterpret_cast<std::uintptr_t>(icon));
}

std::string tcWin32DialogWindow::GetItemText(int id) const {
    const HWND control = GetDlgItem(m_hWnd, id);
    // The reported length leaves out the terminator and may exceed the real one, so the buffer
    // gets one more and is then cut to what was copied: "abc" takes 4 characters and ends as 3.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return Utf8FromWide(text);
}

// Extraction runs inside a button click, so the control is repainted here
// and now rather than when the message loop next runs.
void tcWin32DialogWindow::SetItemText(int id, std::string_view text) {
    SetDlgItemTextW(m_hWnd, id, WideFromUtf8(text).c_str());
    UpdateWindow(GetDlgItem(m_hWnd, id));
}

void tcWin32DialogWindow::EnableItem(int id, bool on) {
    EnableWindow(GetDlgItem(m_hWnd, id), on);
}

void tcWin32DialogWindow::SetProgressRange(int id, std::int32_t low, std::int32_t high) {
    // This message takes each limit as a full 32-bit value, where PBM_SETRANGE would pack both
    // into 16 bits each.
    SendDlgItemMessageW(m_hWnd, id, PBM_SETRANGE32, static_cast<WPARAM>(low),
                        static_cast<LPARAM>(high));
    UpdateWindow(GetDlgItem(m_hWnd, id));
}

void tcWin32DialogWindow::SetProgressPos(int id, std::int32_t pos) {
    SendDlgItemMessageW(m_hWnd, id, PBM_SETPOS, static_cast<WPARAM>(pos), 0);
    UpdateWindow(GetDlgItem(m_hWnd, id));
}

void tcWin32DialogWindow::ShowWarningBox(std::string_view text, std::string_view caption,
                                         std::string_view details) {
    std::string shown(text);
    if (!details.empty()) {
        shown += "\n\n";
        shown += details;
    }
    MessageBoxW(m_hWnd, WideFromUtf8(shown).c_str(), WideFromUtf8(caption).c_str(),
                MB_OK | MB_ICONWARNING);
}

std::optional<std::string> tcWin32DialogWindow::PickOpenFile(const tcOpenFileSettings& settings,
                                                             std::string_view startFolder) {
    // One description/pattern pair, and the empty pair that ends the list.
    std::wstring filter = WideFromUtf8(settings.filterDescription);
    filter += L'\0';
    filter += WideFromUtf8(settings.filterPattern);
    filter += L'\0';
    filter += L'\0';
    std::string_view extension = settings.defaultExtension;
    if (!extension.empty() && extension.front() == '.') {
        extension.remove_prefix(1);
    }
    const std::wstring defaultExtension = WideFromUtf8(extension);
    wchar_t path[PATH_BUFFER_SIZE] = {};
    WideFromUtf8(settings.initialName).copy(path, PATH_BUFFER_SIZE - 1);
    const std::wstring initialFolder = StartFolderThatFits(startFolder);

    OPENFILENAMEW dialog = {};
    // The older layout on every system version, as the program always had.
    dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    dialog.hwndOwner = m_hWnd;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path;
    dialog.nMaxFile = PATH_BUFFER_SIZE;
    dialog.lpstrDefExt = defaultExtension.c_str();
    if (!initialFolder.empty()) {
        dialog.lpstrInitialDir = initialFolder.c_str();
    }
    dialog.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER;
    if (settings.mustExist) {
        dialog.Flags |= OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    }
    if (!GetOpenFileNameW(&dialog)) {
        return std::nullopt;
    }
    return Utf8FromWide(path);
}

std::optional<std::string> tcWin32DialogWindow::PickFolder(std::string_view title,
                                                           std::string_view startFolder) {
    const std::wstring titleText = WideFromUtf8(title);
    const std::wstring initialFolder = StartFolderThatFits(startFolder);
    wchar_t path[PATH_BUFFER_SIZE] = {};
    BROWSEINFOW browse = {};
    browse.hwndOwner = m_hWnd;
    browse.pszDisplayName = path;
    browse.lpszTitle = titleText.c_str();
    if (!initialFolder.empty()) {
        browse.lpfn = SelectStartFolder;
        browse.lParam = reinterpret_cast<LPARAM>(initialFolder.c_str());
    }
    const PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&browse);
    if (!item) {
        return std::nullopt;
    }
    // An item outside the file system (the computer, the network) has no
    // path: that pick changes nothing, rather than storing a display name.
    const bool isFolder = SHGetPathFromIDListW(item, path);
    CoTaskMemFree(item);
    if (!isFolder) {
        return std::nullopt;
    }
    return Utf8FromWide(path);
}

bool tcWin32DialogWindow::HasSystemMenu() const {
    // FALSE fetches the window's own menu; TRUE would reset it and lose the appended entries.
    return GetSystemMenu(m_hWnd, FALSE) != nullptr;
}

void tcWin32DialogWindow::AppendSystemMenuSeparator() {
    AppendMenuW(GetSystemMenu(m_hWnd, FALSE), MF_SEPARATOR, 0, nullptr);
}

void tcWin32DialogWindow::AppendSystemMenuItem(unsigned commandId, std::string_view text) {
    AppendMenuW(GetSystemMenu(m_hWnd, FALSE), MF_STRING, commandId, WideFromUtf8(text).c_str());
}

void tcWin32DialogWindow::SetIcon(tcIconHandle icon, tcIconSize size) {
    // Only the big icon is kept, because PaintIconic draws at the large icon size.
    if (size == tcIconSize::Big) {
        m_hIcon = ToHIcon(icon);
    }
    SendMessageW(m_hWnd, WM_SETICON, size == tcIconSize::Big ? ICON_BIG : ICON_SMALL,
                 reinterpret_cast<LPARAM>(ToHIcon(icon)));
}

// The leading :: reaches the Win32 function, which this method's own name would otherwise hide.
void tcWin32DialogWindow::DragAcceptFiles(bool accept) {
    ::DragAcceptFiles(m_hWnd, accept ? TRUE : FALSE);
}

// Uses up the drop handle: DragFinish frees it, so the caller must not query or finish it again.
std::vector<std::string> tcWin32DialogWindow::TakeDroppedPaths(HDROP drop) {
    constexpr UINT COUNT_QUERY = 0xFFFFFFFF;
    std::vector<std::string> paths;
    const UINT count = DragQueryFileW(drop, COUNT_QUERY, nullptr, 0);
    for (UINT index = 0; index < count; ++index) {
        // Without a buffer the call returns the length less the terminator, hence the extra
        // character, which the resize then removes.
        std::wstring path(DragQueryFileW(drop, index, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, index, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(Utf8FromWide(path));
    }
    DragFinish(drop);
    return paths;
}

void tcWin32DialogWindow::DefaultSysCommand(unsigned commandId, std::intptr_t param) {
    // Goes straight to the default procedure; sending WM_SYSCOMMAND to the window would bring the
    // command back to its own handler.
    DefWindowProcW(m_hWnd, WM_SYSCOMMAND, commandId, param);
}

void tcWin32DialogWindow::ShowHelp(std::uint32_t helpContext) {
    WinHelpW(m_hWnd, DefaultHelpPath().c_str(), HELP_CONTEXT, helpContext);
}

// The window goes only after the dialog procedure returns, so code that follows this call still
// runs with it in place.
void tcWin32DialogWindow::EndDialog(int result) {
    ::EndDialog(m_hWnd, result);
}

// False means that painting has not begun, so the caller can still paint the usual way; true means
// that the paint request is used up.
bool tcWin32DialogWindow::PaintIconic() {
    if (!IsIconic(m_hWnd) || !m_hIcon) {
        return false;
    }
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(m_hWnd, &paint);
    SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const int iconWidth = GetSystemMetrics(SM_CXICON);
    const int iconHeight = GetSystemMetrics(SM_CYICON);
    RECT client;
    GetClientRect(m_hWnd, &client);
    // The added 1 rounds an odd margin up: a client 37 wide with an icon of 32 gives (37 - 32 + 1)
    // / 2 = 3.
    const int x = (client.right - client.left - iconWidth + 1) / 2;
    const int y = (client.bottom - client.top - iconHeight + 1) / 2;
    DrawIcon(dc, x, y, m_hIcon);
    EndPaint(m_hWnd, &paint);
    return true;
}
