#include "ui/win32/win32_dialog_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <string>

namespace {

// The name buffer of both pickers: a path of at most MAX_PATH - 1 characters.
constexpr DWORD PATH_BUFFER_SIZE = MAX_PATH;

// The help file is the program's own path with ".HLP" for its extension.
std::string DefaultHelpPath() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string help(path, length);
    const std::size_t dot = help.find_last_of('.');
    const std::size_t separator = help.find_last_of("\\/");
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) {
        help.erase(dot);
    }
    return help + ".HLP";
}

} // namespace

HICON ToHIcon(tcIconHandle icon) {
    return reinterpret_cast<HICON>(static_cast<std::uintptr_t>(icon));
}

tcIconHandle ToIconHandle(HICON icon) {
    return static_cast<tcIconHandle>(reinterpret_cast<std::uintptr_t>(icon));
}

std::string tcWin32DialogWindow::GetItemText(int id) const {
    const HWND control = GetDlgItem(m_hWnd, id);
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(control)) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextA(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Extraction runs inside a button click, so the control is repainted here
// and now rather than when the message loop next runs.
void tcWin32DialogWindow::SetItemText(int id, std::string_view text) {
    SetDlgItemTextA(m_hWnd, id, std::string(text).c_str());
    UpdateWindow(GetDlgItem(m_hWnd, id));
}

void tcWin32DialogWindow::EnableItem(int id, bool on) {
    EnableWindow(GetDlgItem(m_hWnd, id), on);
}

void tcWin32DialogWindow::SetProgressRange(int id, std::int32_t low, std::int32_t high) {
    SendDlgItemMessageA(m_hWnd, id, PBM_SETRANGE32, static_cast<WPARAM>(low),
                        static_cast<LPARAM>(high));
    UpdateWindow(GetDlgItem(m_hWnd, id));
}

void tcWin32DialogWindow::SetProgressPos(int id, std::int32_t pos) {
    SendDlgItemMessageA(m_hWnd, id, PBM_SETPOS, static_cast<WPARAM>(pos), 0);
    UpdateWindow(GetDlgItem(m_hWnd, id));
}

void tcWin32DialogWindow::ShowWarningBox(std::string_view text, std::string_view caption) {
    MessageBoxA(m_hWnd, std::string(text).c_str(), std::string(caption).c_str(),
                MB_OK | MB_ICONWARNING);
}

std::optional<std::string> tcWin32DialogWindow::PickOpenFile(const tcOpenFileSettings& settings) {
    // One description/pattern pair, and the empty pair that ends the list.
    std::string filter(settings.filterDescription);
    filter += '\0';
    filter += settings.filterPattern;
    filter += '\0';
    filter += '\0';
    std::string_view extension = settings.defaultExtension;
    if (!extension.empty() && extension.front() == '.') {
        extension.remove_prefix(1);
    }
    const std::string defaultExtension(extension);
    char path[PATH_BUFFER_SIZE] = {};
    settings.initialName.copy(path, PATH_BUFFER_SIZE - 1);

    OPENFILENAMEA dialog = {};
    // The older layout on every system version, as the program always had.
    dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    dialog.hwndOwner = m_hWnd;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path;
    dialog.nMaxFile = PATH_BUFFER_SIZE;
    dialog.lpstrDefExt = defaultExtension.c_str();
    dialog.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER;
    if (settings.mustExist) {
        dialog.Flags |= OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    }
    if (!GetOpenFileNameA(&dialog)) {
        return std::nullopt;
    }
    return std::string(path);
}

std::optional<std::string> tcWin32DialogWindow::PickFolder(std::string_view title) {
    const std::string titleText(title);
    char path[PATH_BUFFER_SIZE] = {};
    BROWSEINFOA browse = {};
    browse.hwndOwner = m_hWnd;
    browse.pszDisplayName = path;
    browse.lpszTitle = titleText.c_str();
    const PIDLIST_ABSOLUTE item = SHBrowseForFolderA(&browse);
    if (!item) {
        return std::nullopt;
    }
    // An item outside the file system (the computer, the network) has no
    // path: that pick changes nothing, rather than storing a display name.
    const bool isFolder = SHGetPathFromIDListA(item, path);
    CoTaskMemFree(item);
    if (!isFolder) {
        return std::nullopt;
    }
    return std::string(path);
}

bool tcWin32DialogWindow::HasSystemMenu() const {
    return GetSystemMenu(m_hWnd, FALSE) != nullptr;
}

void tcWin32DialogWindow::AppendSystemMenuSeparator() {
    AppendMenuA(GetSystemMenu(m_hWnd, FALSE), MF_SEPARATOR, 0, nullptr);
}

void tcWin32DialogWindow::AppendSystemMenuItem(unsigned commandId, std::string_view text) {
    AppendMenuA(GetSystemMenu(m_hWnd, FALSE), MF_STRING, commandId, std::string(text).c_str());
}

void tcWin32DialogWindow::SetIcon(tcIconHandle icon, tcIconSize size) {
    if (size == tcIconSize::Big) {
        m_hIcon = ToHIcon(icon);
    }
    SendMessageA(m_hWnd, WM_SETICON, size == tcIconSize::Big ? ICON_BIG : ICON_SMALL,
                 reinterpret_cast<LPARAM>(ToHIcon(icon)));
}

void tcWin32DialogWindow::DefaultSysCommand(unsigned commandId, std::intptr_t param) {
    DefWindowProcA(m_hWnd, WM_SYSCOMMAND, commandId, param);
}

void tcWin32DialogWindow::ShowHelp(std::uint32_t helpContext) {
    WinHelpA(m_hWnd, DefaultHelpPath().c_str(), HELP_CONTEXT, helpContext);
}

void tcWin32DialogWindow::EndDialog(int result) {
    ::EndDialog(m_hWnd, result);
}

bool tcWin32DialogWindow::PaintIconic() {
    if (!IsIconic(m_hWnd) || !m_hIcon) {
        return false;
    }
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(m_hWnd, &paint);
    SendMessageA(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const int iconWidth = GetSystemMetrics(SM_CXICON);
    const int iconHeight = GetSystemMetrics(SM_CYICON);
    RECT client;
    GetClientRect(m_hWnd, &client);
    const int x = (client.right - client.left - iconWidth + 1) / 2;
    const int y = (client.bottom - client.top - iconHeight + 1) / 2;
    DrawIcon(dc, x, y, m_hIcon);
    EndPaint(m_hWnd, &paint);
    return true;
}
