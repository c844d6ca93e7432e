#pragma once

#include <QIcon>

#include "ui/window_system.h"

// Modal runs in tcQtDialogWindow, owned by the modal window in front, and
// the program's resources: the icon drawn in res/icon and the string table.
class tcQtWindowSystem : public IWindowSystem {
public:
    // Keeps Qt from writing the user's settings.
    tcQtWindowSystem();

    int RunModal(CDialog& dialog) override;
    tcIconHandle LoadAppIcon(int id) override;
    std::string LoadAppString(int id) override;
};

// The icon resource `id` at every size the artwork has; null for an unknown id.
QIcon AppIcon(int id);
QIcon AppIcon(tcIconHandle icon);
