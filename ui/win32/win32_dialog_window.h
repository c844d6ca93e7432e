#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "ui/dialog_window.h"

// One open dialog window on plain Win32: controls by their template ids,
// the common dialogs, the system menu, the window icons and WinHelp.
class tcWin32DialogWindow : public IDialogWindow {
public:
    explicit tcWin32DialogWindow(HWND window) : m_hWnd(window) {}

    std::string GetItemText(int id) const override;
    void SetItemText(int id, std::string_view text) override;
    void EnableItem(int id, bool on) override;
    void SetProgressRange(int id, std::int32_t low, std::int32_t high) override;
    void SetProgressPos(int id, std::int32_t pos) override;
    void ShowWarningBox(std::string_view text, std::string_view caption,
                        std::string_view details) override;
    std::optional<std::string> PickOpenFile(const tcOpenFileSettings& settings,
                                            std::string_view startFolder) override;
    std::optional<std::string> PickFolder(std::string_view title,
                                          std::string_view startFolder) override;
    bool HasSystemMenu() const override;
    void AppendSystemMenuSeparator() override;
    void AppendSystemMenuItem(unsigned commandId, std::string_view text) override;
    void SetIcon(tcIconHandle icon, tcIconSize size) override;
    // Sets the window's WS_EX_ACCEPTFILES at run time, so that the template
    // keeps its extended styles.
    void DragAcceptFiles(bool accept) override;
    void DefaultSysCommand(unsigned commandId, std::intptr_t param) override;
    void ShowHelp(std::uint32_t helpContext) override;
    void EndDialog(int result) override;

    // WM_PAINT: while minimised, the big icon centred in the client area.
    // Returns false when the dialog's ordinary painting should run instead.
    bool PaintIconic();
    // WM_QUERYDRAGICON: the icon shown while the minimised window is dragged.
    HICON DragIcon() const { return m_hIcon; }
    // WM_DROPFILES: the dropped paths, with the drop's memory released.
    static std::vector<std::string> TakeDroppedPaths(HDROP drop);

    HWND Handle() const { return m_hWnd; }

private:
    HWND m_hWnd;
    HICON m_hIcon = nullptr;
};

HICON ToHIcon(tcIconHandle icon);
tcIconHandle ToIconHandle(HICON icon);
