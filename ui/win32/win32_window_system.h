#pragma once

#include <windows.h>

#include <vector>

#include "ui/window_system.h"

// Modal dialogs from the program's own dialog templates (res/kestrune.rc),
// each owned by the one whose modal run is in progress.
class tcWin32WindowSystem : public IWindowSystem {
public:
    explicit tcWin32WindowSystem(HINSTANCE instance) : m_hInstance(instance) {}

    int RunModal(CDialog& dialog) override;
    tcIconHandle LoadAppIcon(int id) override;
    std::string LoadAppString(int id) override;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HINSTANCE m_hInstance;
    std::vector<HWND> m_modalWindows; // innermost last
};
