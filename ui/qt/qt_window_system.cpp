#include "ui/qt/qt_window_system.h"

#include <QApplication>

#include "ui/qt/qt_dialog_window.h"
#include "ui/resource.h"

int tcQtWindowSystem::RunModal(CDialog& dialog) {
    tcQtDialogWindow window(dialog, QApplication::activeModalWidget());
    return window.RunModal();
}

tcIconHandle tcQtWindowSystem::LoadAppIcon(int id) {
    return AppIcon(id).isNull() ? tcIconHandle::None
                                : static_cast<tcIconHandle>(static_cast<std::uintptr_t>(id));
}

std::string tcQtWindowSystem::LoadAppString(int id) {
    return id == IDS_ABOUTBOX ? KESTRUNE_ABOUT_MENU_TEXT : "";
}

QIcon AppIcon(int id) {
    QIcon icon;
    if (id == IDR_MAINFRAME) {
        for (const int size : {16, 32, 48}) {
            icon.addFile(QString(":/icons/kestrune-%1.png").arg(size), QSize(size, size));
        }
    }
    return icon;
}

QIcon AppIcon(tcIconHandle icon) {
    return AppIcon(static_cast<int>(icon));
}
