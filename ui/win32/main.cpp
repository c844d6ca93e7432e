// Kestrune.exe: the dialog on plain Win32.
#include <windows.h>

#include <commctrl.h>

#include "ui/extract_app.h"
#include "ui/win32/win32_window_system.h"

namespace {

CExtractApp theApp;

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // Registers the progress bar's class, from the version 6 controls that
    // the manifest selects.
    InitCommonControls();
    tcWin32WindowSystem windows(instance);
    theApp.InitInstance(windows);
    return 0;
}
