#pragma once

#include "ui/dialog.h"

// The About box: the template's icon, version line, maker's notice and OK;
// no behaviour beyond that of every dialog.
class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(IWindowSystem& windows);
};
