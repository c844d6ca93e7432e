// Kestrune.exe: the dialog on plain Win32.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "text_and_paths/wide_text.h"
#include "ui/extract_app.h"
#include "ui/win32/win32_window_system.h"

namespace {

CExtractApp theApp;

// The archive or folder named on the command line, as UTF-8; empty for none.
// WinMain's own command line is in the system's code page, which cannot
// spell every path.
std::string FileArgument() {
    int count = 0;
    LPWSTR* const args = CommandLineToArgvW(GetCommandLineW(), &count);
    std::string fileName;
    if (args && count > 1) {
        fileName = Utf8FromWide(args[1]);
    }
    LocalFree(args);
    return fileName;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // Registers the progress bar's class, from the version 6 controls that
    // the manifest selects.
    InitCommonControls();
    tcWin32WindowSystem windows(instance);
    theApp.InitInstance(windows, FileArgument());
    return 0;
}
