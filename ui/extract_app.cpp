/*
 * Hands the start-up paths to the main dialog and blocks until the user ends it.
 */
#include "ui/extract_app.h"

#include <utility>

#include "ui/extract_dlg.h"

bool CExtractApp::InitInstance(IWindowSystem& windows, std::string fileName,
                               std::string outputFolder) {
    CExtractDlg dialog(windows, std::move(fileName), std::move(outputFolder));
    dialog.DoModal();
    return false;
}
