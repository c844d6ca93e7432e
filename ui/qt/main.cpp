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
    theApp.InitInstance(windows);
    return 0;
}
