#include "ui/qt/qt_window_system.h"

#include <QApplication>
#include <QDir>
#include <QSettings>

#include "ui/qt/qt_dialog_window.h"
#include "ui/resource.h"

// Qt's own file picker keeps its last folder, history and layout in the
// user's settings (QtProject.conf), and would restore them. The program
// stores nothing between runs, its pickers start from the fields, so Qt's
// user settings go below a device file, where no file can be made.
tcQtWindowSystem::tcQtWindowSystem() {
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, "/dev/null");
    }
}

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
        for (const QString& image : QDir(":/icons").entryList({"kestrune-*.png"})) {
            icon.addFile(":/icons/" + image);
        }
    }
    return icon;
}

QIcon AppIcon(tcIconHandle icon) {
    return AppIcon(static_cast<int>(icon));
}
