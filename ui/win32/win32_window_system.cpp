#include "ui/win32/win32_window_system.h"

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "output/output_folder.h"
#include "text_and_paths/wide_text.h"
#include "ui/dialog.h"
#include "ui/dialog_templates.h"
#include "ui/win32/win32_dialog_window.h"

namespace {

// One modal run: the dialog object, its owner and, once WM_INITDIALOG has
// come, its window, which then owns any modal run that starts inside it.
struct tcModalRun {
    CDialog& dialog;
    HWND owner;
    std::vector<HWND>& openWindows;
    std::optional<tcWin32DialogWindow> window;
};

tcModalRun* RunOf(HWND window) {
    return reinterpret_cast<tcModalRun*>(GetWindowLongPtrW(window, DWLP_USER));
}

// The templates place both dialogs at 0, 0 without a centring style, so they
// are centred as the dialog framework does: over the owner, or in the work
// area when there is none or it is minimised.
void Centre(HWND window, HWND owner) {
    RECT area;
    if (owner && !IsIconic(owner)) {
        GetWindowRect(owner, &area);
    } else {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    RECT frame;
    GetWindowRect(window, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(window, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// F1 with Shift, Ctrl or Alt held is not a request for help.
bool ModifierHeld() {
    return GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
}

} // namespace

int tcWin32WindowSystem::RunModal(CDialog& dialog) {
    // The owner is disabled while the dialog is up, keeps the dialog in front
    // of it and gives it no taskbar button of its own.
    tcModalRun run{
        dialog, m_modalWindows.empty() ? nullptr : m_modalWindows.back(), m_modalWindows, {}};
    const INT_PTR result = DialogBoxParamW(m_hInstance, MAKEINTRESOURCEW(dialog.Template().id),
                                           run.owner, DialogProc, reinterpret_cast<LPARAM>(&run));
    if (run.window) {
        m_modalWindows.pop_back();
    }
    dialog.Detach();
    // The program ends with its first dialog, and leaves nothing half-written.
    if (!run.owner) {
        RemoveFilesInProgress();
    }
    return static_cast<int>(result);
}

tcIconHandle tcWin32WindowSystem::LoadAppIcon(int id) {
    return ToIconHandle(LoadIconW(m_hInstance, MAKEINTRESOURCEW(id)));
}

std::string tcWin32WindowSystem::LoadAppString(int id) {
    wchar_t text[256] = {};
    const int length =
        LoadStringW(m_hInstance, static_cast<UINT>(id), text, static_cast<int>(std::size(text)));
    return Utf8FromWide(std::wstring_view(text, static_cast<std::size_t>(length > 0 ? length : 0)));
}

INT_PTR CALLBACK tcWin32WindowSystem::DialogProc(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* run = reinterpret_cast<tcModalRun*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        run->window.emplace(window);
        run->openWindows.push_back(window);
        Centre(window, run->owner);
        run->dialog.Attach(*run->window);
        return run->dialog.OnInitDialog() ? TRUE : FALSE;
    }
    tcModalRun* run = RunOf(window);
    if (!run || !run->window) {
        return FALSE;
    }
    switch (message) {
    case WM_COMMAND:
        // Buttons, Enter (IDOK) and Esc (IDCANCEL) arrive as BN_CLICKED; of
        // the edits' notifications, only the loss of the focus is of
        // interest.
        if (HIWORD(wParam) == BN_CLICKED) {
            return run->dialog.OnCommand(LOWORD(wParam)) ? TRUE : FALSE;
        }
        if (HIWORD(wParam) == EN_KILLFOCUS) {
            run->dialog.OnKillFocus(LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    case WM_SYSCOMMAND:
        run->dialog.OnSysCommand(static_cast<unsigned>(wParam), lParam);
        return TRUE;
    case WM_HELP:
        if (ModifierHeld()) {
            return FALSE;
        }
        run->dialog.OnHelp();
        return TRUE;
    case WM_DROPFILES: {
        const std::vector<std::string> paths =
            tcWin32DialogWindow::TakeDroppedPaths(reinterpret_cast<HDROP>(wParam));
        if (!paths.empty()) {
            run->dialog.OnDropFiles(paths);
        }
        return TRUE;
    }
    case WM_ENDSESSION:
        // The system may end the program any time after this returns; a GUI
        // program is told of it here, not by a console's events.
        if (wParam) {
            RemoveFilesInProgress();
        }
        return FALSE;
    case WM_PAINT: return run->window->PaintIconic() ? TRUE : FALSE;
    case WM_QUERYDRAGICON:
        // One of the messages whose result a dialog procedure returns itself.
        return reinterpret_cast<INT_PTR>(run->window->DragIcon());
    default: return FALSE;
    }
}
