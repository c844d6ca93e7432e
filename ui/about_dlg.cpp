/*
 * Binds the common modal dialog behaviour to the About template.
 */
#include "ui/about_dlg.h"

#include "ui/dialog_templates.h"

CAboutDlg::CAboutDlg(IWindowSystem& windows) : CDialog(windows, ABOUT_DIALOG_TEMPLATE) {}
