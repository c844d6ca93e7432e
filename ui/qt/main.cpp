#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <string>
#include <string_view>

#include "archive/interrupt_cleanup.h"
#include "ui/extract_app.h"
#include "ui/qt/qt_window_system.h"

namespace {

CExtractApp theApp;

// The archive or folder named on the command line, as the desktop entry
// hands it over, in the file system's bytes (which need not be text in the
// locale's encoding); empty for none. --help, --version and a wrong command
// line are answered here, and end the program, before the GUI application
// exists: so they open no window and need no display.
std::string ArchiveArgument(int argc, char** argv) {
    QStringList arguments;
    for (int index = 0; index < argc; ++index) {
        arguments << QString::fromLocal8Bit(argv[index]);
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Extract ARCH3D.BSA and DAGGER.SND from PACKED.DAT in the Arena2 folder.");
    // Qt's own help option would also offer Qt's options, which are not
    // taken here: everything is read before Qt's application would take them.
    const QCommandLineOption help({"h", "help"}, "Print this help and exit.");
    parser.addOption(help);
    // No -v: kestrune-cli's -v is --verbose.
    const QCommandLineOption version("version", "Print the version and exit.");
    parser.addOption(version);
    parser.addPositionalArgument(
        "PATH", "PACKED.DAT, or the folder that holds it, for the archive field.", "[PATH]");
    if (!parser.parse(arguments) || parser.isSet(help) || parser.isSet(version)) {
        QCoreApplication answering(argc, argv);
        parser.process(answering); // ends the program on an error
        if (parser.isSet(version)) {
            parser.showVersion();
        }
        parser.showHelp();
    }
    // Every option has ended the program, so what follows a first "--" is
    // the operand.
    int first = 1;
    if (first < argc && std::string_view(argv[first]) == "--") {
        ++first;
    }
    return first < argc ? argv[first] : "";
}

} // namespace

int main(int argc, char** argv) {
    // The session's end, or a kill, may come in the middle of an extraction.
    RemoveFilesOnInterrupt();
    QCoreApplication::setApplicationName("Kestrune");
    QCoreApplication::setApplicationVersion(KESTRUNE_VERSION);
    const std::string fileName = ArchiveArgument(argc, argv);
    QApplication application(argc, argv);
    QApplication::setDesktopFileName("org.kestrune.Kestrune");
    tcQtWindowSystem windows;
    theApp.InitInstance(windows, fileName);
    return 0;
}
