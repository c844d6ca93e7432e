#include "ui/extract_app.h"

#include "ui/extract_dlg.h"

bool CExtractApp::InitInstance(IWindowSystem& windows) {
    CExtractDlg dialog(windows);
    dialog.DoModal();
    return false;
}
