#include <QApplication>

#include "ui/extract_app.h"
#include "ui/qt/qt_window_system.h"

namespace {

CExtractApp theApp;

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Kestrune");
    QApplication::setDesktopFileName("org.kestrune.Kestrune");
    tcQtWindowSystem windows;
    // QApplication has taken its own options out of argv; what is left first
    // is the archive or folder, as the desktop entry hands it over, in the
    // file system's bytes.
    theApp.InitInstance(windows, argc > 1 ? argv[1] : "");
    return 0;
}
