/*
 * Runs the main dialog and returns once it has ended.
 */
#include "ui/extract_app.h"

#include <utility>

#include "ui/extract_dlg.h"

bool CExtractApp::InitInstance(IWindowSystem& windows, std::string fileName) {
    CExtractDlg dialog(windows, std::move(fileName));
    dialog.DoModal();
    return false;
}
