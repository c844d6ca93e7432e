/*
 * Drives the real Qt dialogs as a user would, with clicks, keys, drops and typed paths, and checks
 * what the windows show and what lands on disk. A modal dialog blocks its caller, so a test first
 * queues a callback with WhenUp and then calls DoModal; the callback runs inside the dialog's
 * event loop and has to end it, mostly with Escape. Boxes, menus and pickers opened from the
 * dialog are handled the same way, with one callback queued inside another. The two command line
 * tests open no dialog: one calls the argument reader directly, the other starts the built program
 * as a process.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include "archive/extract_command.h"
#include "tests/support/files.h"
#include "tests/support/recording_host.h"
#include "tests/support/sample_digests.h"
#include "tests/support/sha256.h"
#include "tests/support/tmpfs.h"
#include "tools/implode/archive_builder.h"
#include "ui/about_dlg.h"
#include "ui/dialog_templates.h"
#include "ui/extract_dlg.h"
#include "ui/qt/command_line.h"
#include "ui/qt/qt_dialog_window.h"
#include "ui/qt/qt_window_system.h"
#include "ui/resource.h"

// QTest's tables store their values through Qt's metatype system, which has to know these column
// types. The macro belongs at global scope, so it cannot move into the namespace below.
Q_DECLARE_METATYPE(const tcDialogTemplate*)
Q_DECLARE_METATYPE(tcBytes)

namespace {

// Calls `act` with the modal window (or the popup menu) that the caller is
// about to open, once it is up. A window that `act` leaves open, because a
// check failed half-way, is closed so that the test goes on.
void WhenUp(std::function<void(QWidget&)> act) {
    // The zero timer fires in the first event loop that runs after this call, which is meant to be
    // the one of the window opened next. So WhenUp has to come before the blocking call, and
    // nothing between the two may process events, or `act` would get whatever window is up by
    // then.
    QTimer::singleShot(0, [act = std::move(act)] {
        // The popup is asked for first because the dialog below an open menu is still the active
        // modal widget and would be found in its place.
        QWidget* window = QApplication::activePopupWidget();
        if (!window) {
            window = QApplication::activeModalWidget();
        }
        // A failed QVERIFY returns from the function it stands in. Here and in `act` that is just
        // the callback, so the code after the test's DoModal still runs, with whatever the
        // callback had done so far.
        QVERIFY(window);
        act(*window);
        if (window->isVisible()) {
            if (auto* dialog = qobject_cast<QDialog*>(window)) {
                // done() ends the dialog's event loop without asking the dialog whether it may
                // close. The -1 differs from both QDialog::Rejected (0) and QDialog::Accepted (1).
                dialog->done(-1);
            } else {
                window->close();
            }
        }
    });
}

// Control `id` of the main dialog.
template <class tWidget> tWidget& Control(QWidget& window, int id) {
    // Widgets are named after their place in the template, not after their id, so the id is first
    // turned into an index. The template is fixed to the main dialog's: ids of the About box
    // cannot be looked up here. A control whose id matches but whose widget is of another type
    // than tWidget is passed over.
    const auto& controls = MAIN_DIALOG_TEMPLATE.controls;
    for (std::size_t index = 0; index < controls.size(); ++index) {
        if (controls[index].id == id) {
            if (auto* widget = window.findChild<tWidget*>(tcQtDialogWindow::ControlName(index))) {
                return *widget;
            }
        }
    }
    // A reference has no null to return, so an unknown id or a wrong widget type ends the whole
    // test program, not just the running test.
    qFatal("no control %d", id);
}

// Works for edit fields alone; the id of a label or a button ends in Control's qFatal. Progress
// texts are therefore read through Control<QLabel>.
QString Text(QWidget& window, int id) {
    return Control<QLineEdit>(window, id).text();
}

// Decodes a path by the locale's encoding. Bytes that are not valid in it do not survive, which is
// why WhatEachFailureShows compares against escaped text built as UTF-8 instead.
QString Local(const std::string& path) {
    return QString::fromLocal8Bit(path.c_str());
}

// Where each control of a dialog stands, in the template's order, and the
// window's size.
struct tcLayout {
    QSize window;
    // Relative to the parent widget. Entry i belongs to entry i of the template's controls; after
    // a check that failed half-way the list is shorter than the template.
    QList<QRect> controls;
};

// Opens `dialog` with the application's font and measures it, checking what
// the user would see at once: each control shows its template's text, within
// the window, unclipped, and overlaps no other. With KESTRUNE_SCREENSHOTS set
// the window is saved there as the PNG file `shot`.
tcLayout LayOut(CDialog& dialog, const QString& shot) {
    // The callback fills `layout` by reference while DoModal blocks below, so the result is
    // complete once DoModal returns. On a failed check it comes back partly filled, and the caller
    // compares the counts before it indexes.
    const tcDialogTemplate& dialogTemplate = dialog.Template();
    tcLayout layout;
    WhenUp([&](QWidget& window) {
        QVERIFY(QTest::qWaitForWindowActive(&window)); // the shot shows the focus
        QCOMPARE(window.font(), QApplication::font()); // the desktop's, not the template's
        layout.window = window.size();
        for (std::size_t index = 0; index < dialogTemplate.controls.size(); ++index) {
            const tcControlTemplate& control = dialogTemplate.controls[index];
            auto* widget = window.findChild<QWidget*>(tcQtDialogWindow::ControlName(index));
            QVERIFY(widget);
            // Names the control in failure messages. The index goes first because the text may be
            // empty or occur twice.
            const QString name = QString("%1 %2").arg(index).arg(Local(std::string(control.text)));
            QVERIFY2(window.rect().contains(widget->geometry()), qPrintable(name));
            const QFontMetrics metrics(widget->font());
            // An icon's label shows a picture and has no text to compare. For the others the size
            // hint is the room that the whole text needs, so a hint no larger than the label means
            // that nothing is cut off.
            if (auto* label = qobject_cast<QLabel*>(widget); label && !control.iconId) {
                QCOMPARE(label->text(), Local(std::string(control.text)));
                QVERIFY2(label->sizeHint().width() <= label->width() &&
                             label->sizeHint().height() <= label->height(),
                         qPrintable(name));
            } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
                QCOMPARE(button->text(), Local(std::string(control.text)));
                // Measures the text itself and asks for one average character of spare width. A
                // text 50 pixels wide with an average character of 7 needs a button of at least
                // 58, since 57 must be less than the width. An ampersand that marks a mnemonic is
                // counted too, which makes the check a little stricter.
                QVERIFY2(metrics.horizontalAdvance(button->text()) + metrics.averageCharWidth() <
                                 button->width() &&
                             metrics.height() < button->height(),
                         qPrintable(name));
            } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
                // The width is not checked, because an edit field scrolls a text that is longer
                // than itself.
                QVERIFY2(edit->sizeHint().height() <= edit->height(), qPrintable(name));
            }
            // Compares with the controls before this one, which covers each pair once. The own
            // rectangle is appended afterwards, or the control would be found to overlap itself.
            // Rectangles that merely touch do not intersect.
            for (const QRect& earlier : layout.controls) {
                QVERIFY2(!earlier.intersects(widget->geometry()), qPrintable(name));
            }
            layout.controls.append(widget->geometry());
        }
        // Comes after the checks, so a layout that fails them leaves no picture. The folder has to
        // exist, as save() does not create it, and the suffix of `shot` selects the image format.
        if (const QString folder = qEnvironmentVariable("KESTRUNE_SCREENSHOTS");
            !folder.isEmpty()) {
            QVERIFY(window.grab().save(folder + "/" + shot));
        }
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    // Blocks until the Escape above, or WhenUp's own closing after a failed check, ends the
    // dialog.
    dialog.DoModal();
    return layout;
}

} // namespace

// QtTest runs the private slots as tests; a slot named like a test plus "_data" fills that test's
// table first. The two are tied by name alone, so they have to be renamed together. The tests
// share one process and one QApplication, so a test that changes application-wide state, such as
// the font, has to put it back.
class tcQtDialogTest : public QObject {
    Q_OBJECT

private slots:
    void LayoutFollowsTheTemplate_data();
    void LayoutFollowsTheTemplate();
    void OpensCentredFixedWithExtractFocused();
    void TabVisitsTheTemplateOrder();
    void ExtractsTheSampleBetweenFoldersOutsideAscii();
    void EnterInAFieldExtracts_data();
    void EnterInAFieldExtracts();
    void RefusalsWarnAndTheDialogStaysOpen_data();
    void RefusalsWarnAndTheDialogStaysOpen();
    void WhatEachFailureShows_data();
    void WhatEachFailureShows();
    void EndsTheModalRun_data();
    void EndsTheModalRun();
    void ArgumentFillsTheFields_data();
    void ArgumentFillsTheFields();
    void DroppedFolderFillsTheFields();
    void LeavingATypedArchiveFillsTheFolderField_data();
    void LeavingATypedArchiveFillsTheFolderField();
    void FilePickerIsConfigured();
    void FolderPickerIsConfigured();
    void PickersWriteNoSettings();
    void CommandLineIsRead_data();
    void CommandLineIsRead();
    void CommandLineIsAnsweredWithoutAWindow_data();
    void CommandLineIsAnsweredWithoutAWindow();
    void ContextMenuOpensTheAboutBox();
    void F1SaysThereIsNoHelpFile();

private:
    // Shared by the tests. The dialogs that refer to it are locals of the test functions and so
    // end before it does.
    tcQtWindowSystem m_windows;
};

void tcQtDialogTest::LayoutFollowsTheTemplate_data() {
    // QFETCH finds a column by this name and checks its type, so both have to match the QFETCH in
    // the test exactly.
    QTest::addColumn<const tcDialogTemplate*>("dialogTemplate");
    QTest::addColumn<int>("pointSize"); // the larger desktop font
    // Two templates at two sizes make four rows. The rows hold the templates' addresses, which the
    // test also uses to tell the two dialogs apart.
    for (const tcDialogTemplate* dialogTemplate : {&MAIN_DIALOG_TEMPLATE, &ABOUT_DIALOG_TEMPLATE}) {
        for (const int pointSize : {14, 20}) {
            QTest::addRow("dialog %d, %d points", dialogTemplate->id, pointSize)
                << dialogTemplate << pointSize;
        }
    }
}

// The dialog as the user reads it, at the desktop's font and at a larger
// one: the controls stand as the template places them relative to each
// other (left of, above, in one column, in one row), and a larger font makes
// the window and every control proportionally larger. With
// KESTRUNE_SCREENSHOTS set, both are saved there as PNG files.
void tcQtDialogTest::LayoutFollowsTheTemplate() {
    QFETCH(const tcDialogTemplate*, dialogTemplate);
    QFETCH(int, pointSize);
    // Builds new dialogs for each measurement, so the second one is created under the larger font.
    // Both kinds are constructed but just the one that belongs to the row's template is run. The
    // cast gives both branches of the conditional a common type, CDialog.
    const auto layOut = [&](const QString& shot) {
        CExtractDlg mainDialog(m_windows);
        CAboutDlg about(m_windows);
        CDialog& dialog =
            dialogTemplate == &MAIN_DIALOG_TEMPLATE ? static_cast<CDialog&>(mainDialog) : about;
        return LayOut(dialog, QString("dialog-%1-%2.png").arg(dialogTemplate->id).arg(shot));
    };
    // Kept so that it can be set again, and as the base of the expected growth.
    const QFont desktopFont = QApplication::font();
    const tcLayout normal = layOut("default-font");
    QFont larger = desktopFont;
    larger.setPointSize(pointSize);
    QApplication::setFont(larger);
    const tcLayout grown = layOut(QString("%1pt").arg(pointSize));
    // Restored before the first check that could return from the test, so that a failure here does
    // not leave the larger font to the rows and tests that follow.
    QApplication::setFont(desktopFont);
    const auto& controls = dialogTemplate->controls;
    // Guards the indexing below: a measurement that stopped at a failed check has fewer rectangles
    // than the template has controls.
    QCOMPARE(normal.controls.size(), static_cast<qsizetype>(controls.size()));
    QCOMPARE(grown.controls.size(), normal.controls.size());

    // Goes through the pairs in both orders, since "left of" and "above" say something different
    // when a and b are swapped. A control paired with itself passes trivially.
    for (const tcLayout* layout : {&normal, &grown}) {
        for (std::size_t i = 0; i < controls.size(); ++i) {
            for (std::size_t j = 0; j < controls.size(); ++j) {
                const tcControlTemplate &a = controls[i], &b = controls[j];
                const QRect &ra = layout->controls[static_cast<qsizetype>(i)],
                            &rb = layout->controls[static_cast<qsizetype>(j)];
                const QString pair = QString("%1 and %2").arg(i).arg(j);
                // With a at x 10 and 50 wide, a b at x 60 counts as right of it, because 60 <= 60.
                // QRect::right() is the last column inside the rectangle, so neighbours that touch
                // still pass: columns 0 to 9 end before column 10.
                if (a.x + a.width <= b.x) {
                    QVERIFY2(ra.right() < rb.left(), qPrintable(pair + ": not left of"));
                }
                if (a.y + a.height <= b.y) {
                    QVERIFY2(ra.bottom() < rb.top(), qPrintable(pair + ": not above"));
                }
                // Equal template positions have to land on exactly the same pixel, whatever the
                // controls' widths are; a rounding that depends on the width would show here.
                if (a.x == b.x) {
                    QVERIFY2(ra.left() == rb.left(), qPrintable(pair + ": not in one column"));
                }
                // Icons are exempt from the row rule alone; the column, "left of" and "above"
                // rules hold for them as well.
                if (a.y == b.y && !a.iconId && !b.iconId) {
                    QVERIFY2(ra.top() == rb.top(), qPrintable(pair + ": not in one row"));
                }
            }
        }
    }

    // Assumes a desktop font that is set in points, since pointSizeF() is -1 for one set in
    // pixels, and that is smaller than the row's size. From 10 to 14 points the scale is 1.4, and
    // the window may then grow by a factor between 1.12 and 1.68. The slack is there because font
    // metrics do not grow in exact proportion.
    const double scale = static_cast<double>(pointSize) / desktopFont.pointSizeF();
    for (const double ratio :
         {static_cast<double>(grown.window.width()) / normal.window.width(),
          static_cast<double>(grown.window.height()) / normal.window.height()}) {
        QVERIFY2(ratio > 0.8 * scale && ratio < 1.2 * scale, qPrintable(QString::number(ratio)));
    }
    for (std::size_t index = 0; index < controls.size(); ++index) {
        const QRect &before = normal.controls[static_cast<qsizetype>(index)],
                    &after = grown.controls[static_cast<qsizetype>(index)];
        const QString name = QString::number(index);
        // A control at template position 0 stays at the window's edge at any font size, so it is
        // excused from moving.
        QVERIFY2(after.left() > before.left() || controls[index].x == 0, qPrintable(name));
        QVERIFY2(after.top() > before.top() || controls[index].y == 0, qPrintable(name));
        if (controls[index].iconId) {
            continue; // the system's icon size
        }
        QVERIFY2(after.width() > before.width(), qPrintable(name));
        // An etched line is as thin as its edge at any size.
        QVERIFY2(after.height() > before.height() || controls[index].height <= 1, qPrintable(name));
    }
}

void tcQtDialogTest::OpensCentredFixedWithExtractFocused() {
    CExtractDlg dialog(m_windows);
    WhenUp([&](QWidget& window) {
        QCOMPARE(window.windowTitle(), QString("Kestrune"));
        // Equal minimum and maximum sizes are what makes the window fixed.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(window.windowType(), Qt::Window); // its own taskbar entry
        // Every size that the artwork is drawn at, so that no desktop has to
        // scale a small image up.
        QList<QSize> drawn;
        // Takes the size from the file name: "kestrune-48.png" has the base name "kestrune-48",
        // whose part after the dash gives 48 by 48. New artwork is picked up by the test through
        // its name alone.
        for (const QFileInfo& image :
             QDir(KESTRUNE_ICON_DIR).entryInfoList({"kestrune-*.png"}, QDir::Files)) {
            const int side = image.baseName().section('-', 1).toInt();
            drawn << QSize(side, side);
        }
        QList<QSize> carried = window.windowIcon().availableSizes();
        const auto byWidth = [](QSize a, QSize b) { return a.width() < b.width(); };
        // Neither list comes in order of size; by name, for instance, 128 stands before 16. Once
        // sorted, the comparison also catches a size that is carried twice.
        std::sort(drawn.begin(), drawn.end(), byWidth);
        std::sort(carried.begin(), carried.end(), byWidth);
        QCOMPARE(carried, drawn);
        QCOMPARE(carried.back(), QSize(256, 256));
        // Centres are rounded to whole pixels, so a distance of up to two, summed over both axes,
        // is accepted.
        const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
        QVERIFY((window.geometry().center() - centre).manhattanLength() <= 2);

        // Focus is given and painted properly only in an active window, so the checks below have
        // to wait for it.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto& extract = Control<QPushButton>(window, IDOK);
        QVERIFY(extract.isDefault());
        QCOMPARE(window.focusWidget(), &extract);
        // The focus shows: Extract looks otherwise once it has gone, though it
        // is still the default button.
        const QImage focused = extract.grab().toImage();
        Control<QLineEdit>(window, IDC_SOURCE_PATH).setFocus();
        QVERIFY(extract.isDefault());
        QVERIFY(extract.grab().toImage() != focused);
        // Started without an argument, the dialog shows empty fields and no progress.
        for (const int id : {IDC_SOURCE_PATH, IDC_OUTPUT_FOLDER}) {
            QCOMPARE(Text(window, id), QString());
        }
        QCOMPARE(Control<QLabel>(window, IDC_FILE_PROGRESS).text(), QString());
        QCOMPARE(Control<QProgressBar>(window, IDC_PROGRESS).value(), 0);
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    dialog.DoModal();
}

void tcQtDialogTest::TabVisitsTheTemplateOrder() {
    CExtractDlg dialog(m_windows);
    WhenUp([&](QWidget& window) {
        QList<QWidget*> expected;
        // Starts with Extract, because that button has the focus when the dialog opens and the
        // walk below begins at the focused widget.
        for (const int id : {IDOK, IDCANCEL, IDC_SOURCE_PATH, IDC_BROWSE_SOURCE, IDC_OUTPUT_FOLDER,
                             IDC_BROWSE_OUTPUT}) {
            expected.append(&Control<QWidget>(window, id));
        }
        QList<QWidget*> visited;
        QWidget* widget = window.focusWidget();
        // The focus chain is a ring, so the walk ends when it comes back to where it began.
        do {
            visited.append(widget);
            widget = widget->nextInFocusChain();
            // The ring also holds the window itself and widgets that Tab does not stop at, such as
            // labels. They are stepped over, as the Tab key would do.
            while (!(widget->focusPolicy() & Qt::TabFocus) || widget == &window) {
                widget = widget->nextInFocusChain();
            }
        } while (widget != visited.front());
        QCOMPARE(visited, expected);
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    dialog.DoModal();
}

// The sample from a folder and into one whose names need more than ASCII,
// Cyrillic, Chinese and an emoji outside the Basic Multilingual Plane, as a
// file manager or the clipboard puts them into the fields.
void tcQtDialogTest::ExtractsTheSampleBetweenFoldersOutsideAscii() {
    const tcTempDir dir;
    const std::string from = dir / "Игрок 玩家 🐉", into = dir / "Выход 出力 📦";
    std::filesystem::create_directory(from);
    std::filesystem::create_directory(into);
    // The sample is copied so that the source path, and not just the output path, has characters
    // outside ASCII.
    std::filesystem::copy_file(KESTRUNE_SAMPLES "/PACKED.DAT", from + "/PACKED.DAT");
    CExtractDlg dialog(m_windows);
    WhenUp([&](QWidget& window) {
        Control<QLineEdit>(window, IDC_SOURCE_PATH).setText(Local(from + "/PACKED.DAT"));
        Control<QLineEdit>(window, IDC_OUTPUT_FOLDER).setText(Local(into));
        // The checks that follow rely on the extraction being over when the click returns.
        QTest::mouseClick(&Control<QPushButton>(window, IDOK), Qt::LeftButton);
        QCOMPARE(Control<QLabel>(window, IDC_FILE_PROGRESS).text(), QString()); // done
        QVERIFY(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == &window);
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    QCOMPARE(dialog.DoModal(), IDCANCEL);
    const auto digests = SampleDigests();
    QCOMPARE(digests.size(), std::size_t{2});
    // The contents are compared by digest, so the test needs no extracted copy of the sample's
    // files.
    for (const auto& [name, digest] : digests) {
        QCOMPARE(QString::fromStdString(Sha256Hex(ReadFile(into + "/" + name))),
                 QString::fromStdString(digest));
    }
    QStringList written;
    for (const auto& entry : std::filesystem::directory_iterator(into)) {
        written << Local(entry.path().filename().string());
    }
    // A directory is listed in no particular order. Comparing the whole list also shows that
    // nothing besides the two files, such as a .part file, is left in the folder.
    written.sort();
    QCOMPARE(written, (QStringList{"ARCH3D.BSA", "DAGGER.SND"}));
}

void tcQtDialogTest::EnterInAFieldExtracts_data() {
    QTest::addColumn<int>("field");
    QTest::newRow("in the archive field") << IDC_SOURCE_PATH;
    QTest::newRow("in the folder field") << IDC_OUTPUT_FOLDER;
}

void tcQtDialogTest::EnterInAFieldExtracts() {
    QFETCH(int, field);
    const tcTempDir dir;
    // The first file is 1053576 bytes long, the second 3000. The 3000 comes back below as the
    // progress bar's maximum, since the bar keeps the range of the last file.
    const tcBytes arch = PatternBytes(0x100000 + 5000, 41), snd = PatternBytes(3000, 42);
    WriteFile(dir / "PACKED.DAT",
              BuildArchive({ImplodedEntry("ARCH3D.BSA", arch), ImplodedEntry("DAGGER.SND", snd)}));
    CExtractDlg dialog(m_windows);
    WhenUp([&](QWidget& window) {
        // keyClicks sends the keys straight to the given field, whether or not it has the focus.
        // Both paths are typed out, so this test does not depend on the folder field being filled
        // in by the dialog.
        QTest::keyClicks(&Control<QLineEdit>(window, IDC_SOURCE_PATH), Local(dir / "PACKED.DAT"));
        QTest::keyClicks(&Control<QLineEdit>(window, IDC_OUTPUT_FOLDER), Local(dir.Path()));
        // Return in an edit field reaches the dialog's default button, which is Extract, whichever
        // of the two fields it is pressed in.
        QTest::keyClick(&Control<QLineEdit>(window, field), Qt::Key_Return);
        // Handles events while it waits and gives up after a time limit. It waits for the
        // archive's second entry.
        QTRY_VERIFY(std::filesystem::exists(dir / "DAGGER.SND"));
        QVERIFY(window.isVisible()); // Extract never closes the dialog
        QCOMPARE(Control<QLabel>(window, IDC_FILE_PROGRESS).text(), QString());
        // After the run the bar is back at 0, but its maximum still tells which file came last.
        QCOMPARE(Control<QProgressBar>(window, IDC_PROGRESS).value(), 0);
        QCOMPARE(Control<QProgressBar>(window, IDC_PROGRESS).maximum(), 3000);
        // Close is disabled while an extraction runs, as RefusalsWarnAndTheDialogStaysOpen sees
        // from within the box; it has to be usable again afterwards.
        QVERIFY(Control<QPushButton>(window, IDCANCEL).isEnabled());
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    QCOMPARE(dialog.DoModal(), IDCANCEL);
    QVERIFY(ReadFile(dir / "ARCH3D.BSA") == arch);
    QVERIFY(ReadFile(dir / "DAGGER.SND") == snd);
}

void tcQtDialogTest::RefusalsWarnAndTheDialogStaysOpen_data() {
    QTest::addColumn<tcBytes>("archive");
    QTest::addColumn<bool>("folderUnderTheName");
    const tcBytes small = PatternBytes(300, 43);
    // WhatEachFailureShows uses the same two bytes for its damaged archive and gets "Bad second
    // header byte" reported for them.
    QTest::newRow("a damaged chunk")
        << BuildArchive({{"ARCH3D.BSA", 1, Chunk({0x00, 0x0C})}}) << false;
    // Windows reserves NUL as a device, so the name is refused although this system could create
    // such a file.
    QTest::newRow("a device name") << BuildArchive({ImplodedEntry("NUL", small)}) << false;
    // The test creates a folder with the entry's name in the output folder beforehand, so the file
    // cannot take its place.
    QTest::newRow("a folder under the name")
        << BuildArchive({ImplodedEntry("ARCH3D.BSA", small)}) << true;
}

void tcQtDialogTest::RefusalsWarnAndTheDialogStaysOpen() {
    QFETCH(tcBytes, archive);
    QFETCH(bool, folderUnderTheName);
    const tcTempDir dir;
    WriteFile(dir / "PACKED.DAT", archive);
    if (folderUnderTheName) {
        std::filesystem::create_directory(dir / "ARCH3D.BSA");
    }
    // The box keeps its fixed text; below it stands the cause that the
    // command reports.
    tcRecordingHost host(dir / "PACKED.DAT", dir.Path().string());
    const std::string cause = OnExtract(host).cause;
    QVERIFY(!cause.empty());
    for (const auto& kept : std::filesystem::directory_iterator(dir.Path())) {
        if (kept.path().extension() == ".part") {
            std::filesystem::remove(kept.path()); // so that the dialog's run names the same
        }
    }
    CExtractDlg dialog(m_windows);
    // Set at the end of the box's callback, so it stays false both when no box opens and when one
    // of the checks in it fails.
    bool warned = false;
    WhenUp([&](QWidget& window) {
        Control<QLineEdit>(window, IDC_SOURCE_PATH).setText(Local(dir / "PACKED.DAT"));
        Control<QLineEdit>(window, IDC_OUTPUT_FOLDER).setText(Local(dir.Path()));
        // Has to be queued before the click, which does not return until the box is closed. The
        // references it captures stay valid because this outer callback is waiting in the click
        // meanwhile.
        WhenUp([&](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QString("Extract failed"));
            QCOMPARE(box->text(), Local(std::string(EXTRACT_FAILED_TEXT)));
            QCOMPARE(box->icon(), QMessageBox::Warning);
            QCOMPARE(box->informativeText(), Local(cause));
            QCOMPARE(box->detailedText(), QString()); // no button to press for it
            // This is the object name that Qt itself gives to the label of the informative text.
            // Plain text is required so that a path with angle brackets or an ampersand is shown
            // as it is and not read as markup.
            auto* below = box->findChild<QLabel*>("qt_msgbox_informativelabel");
            QVERIFY(below && below->isVisible());
            QCOMPARE(below->textFormat(), Qt::PlainText);
            // The extraction has not returned yet while its box is up, so the dialog must not be
            // closable from here.
            QVERIFY(!Control<QPushButton>(window, IDCANCEL).isEnabled());
            warned = true;
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::mouseClick(&Control<QPushButton>(window, IDOK), Qt::LeftButton);
        QVERIFY(warned);
        QVERIFY(window.isVisible());
        QVERIFY(Control<QPushButton>(window, IDCANCEL).isEnabled());
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    QCOMPARE(dialog.DoModal(), IDCANCEL);
}

void tcQtDialogTest::WhatEachFailureShows_data() {
    // Paths are under the fixture's folder, as bytes; the causes begin with
    // it where they say "@/".
    QTest::addColumn<QByteArray>("folder"); // holds the archive
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<bool>("dropped");       // else the program's argument
    QTest::addColumn<QByteArray>("output");  // typed over the folder field's text, if not empty
    QTest::addColumn<bool>("unwritable");    // the output folder takes no file
    QTest::addColumn<QByteArray>("shown");   // the archive field's text
    QTest::addColumn<QByteArray>("cause");   // how the box's text below the fixed one begins
    QTest::addColumn<QByteArray>("written"); // where both files are afterwards
    QTest::newRow("damaged") << QByteArray("dam\xe2\x80\xae"
                                           "aged")
                             << true << false << QByteArray() << false
                             << QByteArray("dam\\u{202E}aged/PACKED.DAT")
                             << QByteArray(
                                    "ARCH3D.BSA: the archive is damaged in chunk 1 of 1: Bad "
                                    "second header byte (offset ")
                             << QByteArray();
    // An empty cause means that the extraction has to succeed without a box. Both levels of
    // "new/out" are absent beforehand and have to be created.
    QTest::newRow("missing folder made")
        << QByteArray("made") << false << false << QByteArray("new/out") << false
        << QByteArray("made/PACKED.DAT") << QByteArray() << QByteArray("new/out");
    // The cause ends at the colon because the system's reason differs with the way the folder was
    // made unwritable: by permissions or by a read-only mount.
    QTest::newRow("unwritable folder")
        << QByteArray("ro-archive") << false << false << QByteArray("ro") << true
        << QByteArray("ro-archive/PACKED.DAT") << QByteArray("cannot create '@/ro/ARCH3D.BSA': ")
        << QByteArray();
    // The folder must be refused as typed and not be created under the shorter name; the test
    // checks at its end that no "out" has appeared.
    QTest::newRow("trailing space")
        << QByteArray("space") << false << false << QByteArray("out ") << false
        << QByteArray("space/PACKED.DAT")
        << QByteArray(
               "cannot use folder '@/out ': 'out ' ends in a space, which Windows would drop")
        << QByteArray();
    // A lone 0xE9 byte is no valid UTF-8. The fields show it as the four characters \xe9, yet the
    // files have to arrive in the folder with the real byte, so the displayed text must not be
    // taken as the path.
    QTest::newRow("not UTF-8, the argument")
        << QByteArray("lat\xe9") << false << false << QByteArray() << false
        << QByteArray("lat\\xe9/PACKED.DAT") << QByteArray() << QByteArray("lat\xe9");
    // The same as the row above, but the path arrives as a dropped URL instead of as an argument.
    QTest::newRow("not UTF-8, dropped")
        << QByteArray("drop\xe9") << false << true << QByteArray() << false
        << QByteArray("drop\\xe9/PACKED.DAT") << QByteArray() << QByteArray("drop\xe9");
    QTest::newRow("a U+202E folder") << QByteArray("Arena\xe2\x80\xae"
                                                   "2")
                                     << false << false << QByteArray() << false
                                     << QByteArray("Arena\\u{202E}2/PACKED.DAT") << QByteArray()
                                     << QByteArray("Arena\xe2\x80\xae"
                                                   "2");
}

// What the player sees for each way an extraction goes out of the ordinary:
// paths escaped in the fields and the box, the cause below the box's fixed
// text, and the files where the paths, taken byte for byte, lead.
void tcQtDialogTest::WhatEachFailureShows() {
    QFETCH(QByteArray, folder);
    QFETCH(bool, damaged);
    QFETCH(bool, dropped);
    QFETCH(QByteArray, output);
    QFETCH(bool, unwritable);
    QFETCH(QByteArray, shown);
    QFETCH(QByteArray, cause);
    QFETCH(QByteArray, written);
    const tcTempDir dir;
    const std::string root = dir.Path().string();
    // Joins the bytes as they are. A detour through QString would change the names that are not
    // UTF-8.
    const auto at = [&](const QByteArray& name) { return root + "/" + name.toStdString(); };
    const tcBytes snd = PatternBytes(300, 45);
    std::filesystem::create_directory(at(folder));
    // Damage goes into the first entry, and the second one is good in both cases.
    WriteFile(at(folder) + "/PACKED.DAT",
              BuildArchive({damaged ? tcEntrySpec{"ARCH3D.BSA", 1, Chunk({0x00, 0x0C})}
                                    : ImplodedEntry("ARCH3D.BSA", PatternBytes(700, 44)),
                            ImplodedEntry("DAGGER.SND", snd)}));
    // Stays empty unless the test runs as root and mounts a file system. Its state also tells the
    // end of the test which of the two ways was taken.
    std::optional<tcTmpfs> readOnly;
    if (unwritable) {
        std::filesystem::create_directory(at(output));
        // Permission bits stop an ordinary user but not root, so root gets a small mounted file
        // system that is then made read-only. Where mounting is refused or the remount fails, the
        // row is skipped.
        if (::geteuid() != 0) {
            std::filesystem::permissions(at(output), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_exec);
        } else if (const auto refused = tcTmpfs::Mount(at(output), 64 * 1024, readOnly);
                   refused || !readOnly->RemountReadOnly()) {
            QSKIP("as root only a read-only mount takes no file, and there is none");
        }
    }
    CExtractDlg dialog(m_windows, dropped ? "" : at(folder));
    bool warned = false;
    WhenUp([&](QWidget& window) {
        if (dropped) {
            QMimeData files;
            // The URL is built from percent-encoded bytes because QString could not carry them:
            // "drop\xe9" becomes "drop%E9". The slash is excluded from the encoding so that the
            // path keeps its parts.
            files.setUrls({QUrl::fromEncoded(
                "file://" + QByteArray::fromStdString(at(folder)).toPercentEncoding("/"))});
            // A drop is preceded by a drag entering the window, so both events are sent, in that
            // order. They are delivered at once and merely point to `files`, which has to live
            // until the second one is done.
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(&window, &enter);
            QDropEvent drop(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&window, &drop);
        }
        QCOMPARE(Text(window, IDC_SOURCE_PATH), QString::fromUtf8(at(shown)));
        // The folder field is filled with the archive's folder, which is the shown path up to its
        // last slash: "made/PACKED.DAT" gives "made".
        QCOMPARE(Text(window, IDC_OUTPUT_FOLDER),
                 QString::fromUtf8(at(shown.left(shown.lastIndexOf('/')))));
        if (!output.isEmpty()) {
            Control<QLineEdit>(window, IDC_OUTPUT_FOLDER).setText(QString::fromUtf8(at(output)));
        }
        const auto checkTheBox = [&](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QString("Extract failed"));
            QCOMPARE(box->text(), QString::fromUtf8(EXTRACT_FAILED_TEXT.data()));
            const QString below = box->informativeText();
            // "@" stands for the fixture's folder, whose name changes from run to run, so
            // '@/ro/ARCH3D.BSA' is compared with the real folder in front.
            QVERIFY2(below.startsWith(
                         QString::fromUtf8(cause).replace("@", QString::fromStdString(root))),
                     qPrintable(below));
            // Whatever the row, the raw direction character must not reach the box.
            QVERIFY2(!below.contains(QChar(0x202E)), qPrintable(below));
            if (damaged) {
                QVERIFY2(
                    below.endsWith("; get PACKED.DAT again from the game's installer or store"),
                    qPrintable(below));
            }
            warned = true;
            QTest::keyClick(box, Qt::Key_Return);
        };
        // Queued only if a box is expected; otherwise the callback would be handed the main dialog
        // and fail on it.
        if (!cause.isEmpty()) {
            WhenUp(checkTheBox);
        }
        QTest::mouseClick(&Control<QPushButton>(window, IDOK), Qt::LeftButton);
        // Works both ways: a failure without a box and a success with one are both caught.
        QCOMPARE(warned, !cause.isEmpty());
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    QCOMPARE(dialog.DoModal(), IDCANCEL);
    // Reads through the raw bytes of the folder's name, so files that went to a folder with the
    // escaped name would not be found.
    if (!written.isEmpty()) {
        QVERIFY(ReadFile(at(written) + "/DAGGER.SND") == snd);
    }
    // Meant for the row with the trailing space, but true for the others too, since "new/out" lies
    // one level deeper.
    QVERIFY(!std::filesystem::exists(at("out")));
    // Undoes the change of permissions made above for an ordinary user; with a mount there is none
    // to undo.
    if (unwritable && !readOnly) {
        std::filesystem::permissions(at(output), std::filesystem::perms::owner_all);
    }
}

void tcQtDialogTest::EndsTheModalRun_data() {
    QTest::addColumn<int>("ending");
    QTest::newRow("Esc") << 0;
    QTest::newRow("Close") << 1;
    QTest::newRow("the close box") << 2;
}

void tcQtDialogTest::EndsTheModalRun() {
    QFETCH(int, ending);
    CExtractDlg dialog(m_windows);
    WhenUp([&](QWidget& window) {
        // The three ways out have to give the same result, IDCANCEL. close() sends the event that
        // a window manager's close box would cause.
        switch (ending) {
        case 0: QTest::keyClick(&window, Qt::Key_Escape); break;
        case 1: QTest::mouseClick(&Control<QPushButton>(window, IDCANCEL), Qt::LeftButton); break;
        default: window.close(); break;
        }
    });
    QCOMPARE(dialog.DoModal(), IDCANCEL);
}

void tcQtDialogTest::ArgumentFillsTheFields_data() {
    QTest::addColumn<QString>("argument");     // under the fixture's folder
    QTest::addColumn<QString>("outputFolder"); // the second operand, if not empty
    // The file is created in lower case, while DroppedFolderFillsTheFields uses upper case, so a
    // folder's archive has to be found under either spelling.
    QTest::newRow("a file") << "Arena2/packed.dat"
                            << "";
    QTest::newRow("a folder") << "Arena2"
                              << "";
    QTest::newRow("a folder and an output folder") << "Arena2"
                                                   << "out";
}

// `kestrune PATH [OUTPUT_FOLDER]`: the archive field shows the archive, the
// folder field the output folder or the archive's, from the start.
void tcQtDialogTest::ArgumentFillsTheFields() {
    QFETCH(QString, argument);
    QFETCH(QString, outputFolder);
    const tcTempDir dir;
    std::filesystem::create_directory(dir / "Arena2");
    // One byte is enough, since this test never extracts and looks just at the fields. The folder
    // "out" is not created either; its path is shown all the same.
    WriteFile(dir / "Arena2/packed.dat", {1});
    const std::string output = outputFolder.isEmpty() ? "" : dir / outputFolder.toStdString();
    CExtractDlg dialog(m_windows, dir / argument.toStdString(), output);
    WhenUp([&](QWidget& window) {
        QCOMPARE(Text(window, IDC_SOURCE_PATH), Local(dir / "Arena2/packed.dat"));
        QCOMPARE(Text(window, IDC_OUTPUT_FOLDER), Local(output.empty() ? dir / "Arena2" : output));
        QCOMPARE(window.focusWidget(), &Control<QPushButton>(window, IDOK)); // Enter extracts
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    QCOMPARE(dialog.DoModal(), IDCANCEL);
}

// A folder dropped onto the dialog, over a field too: a drag of local files
// is taken, one of text alone is not.
void tcQtDialogTest::DroppedFolderFillsTheFields() {
    const tcTempDir dir;
    std::filesystem::create_directory(dir / "Arena2");
    WriteFile(dir / "Arena2/PACKED.DAT", {1});
    CExtractDlg dialog(m_windows);
    WhenUp([&](QWidget& window) {
        for (const int id : {IDC_SOURCE_PATH, IDC_OUTPUT_FOLDER}) {
            QVERIFY(!Control<QLineEdit>(window, id).acceptDrops()); // so drops reach the dialog
        }
        QVERIFY(window.acceptDrops());
        // Text that happens to name a folder is not a dragged file, so the window has to leave
        // this event unaccepted.
        QMimeData text;
        text.setText("Arena2");
        QDragEnterEvent textEnter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton,
                                  Qt::NoModifier);
        QApplication::sendEvent(&window, &textEnter);
        QVERIFY(!textEnter.isAccepted());

        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(Local(dir / "Arena2"))});
        // The field's geometry is relative to the window, so its centre serves as a position in
        // the window. The events go to the window itself, where Qt would deliver them when the
        // field takes no drops.
        const QPoint over = Control<QLineEdit>(window, IDC_OUTPUT_FOLDER).geometry().center();
        QDragEnterEvent enter(over, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(over, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(Text(window, IDC_SOURCE_PATH), Local(dir / "Arena2/PACKED.DAT"));
        QCOMPARE(Text(window, IDC_OUTPUT_FOLDER), Local(dir / "Arena2"));
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    QCOMPARE(dialog.DoModal(), IDCANCEL);
}

void tcQtDialogTest::LeavingATypedArchiveFillsTheFolderField_data() {
    QTest::addColumn<bool>("byExtract"); // else by Tab
    QTest::newRow("Tab") << false;
    QTest::newRow("a click on Extract") << true;
}

// Typed into the archive field, the archive's path fills the empty folder
// field once the focus leaves, also for the click on Extract, which takes
// the focus before it acts.
void tcQtDialogTest::LeavingATypedArchiveFillsTheFolderField() {
    QFETCH(bool, byExtract);
    const tcTempDir dir;
    const tcBytes snd = PatternBytes(300, 46);
    WriteFile(dir / "PACKED.DAT", BuildArchive({ImplodedEntry("ARCH3D.BSA", PatternBytes(700, 47)),
                                                ImplodedEntry("DAGGER.SND", snd)}));
    CExtractDlg dialog(m_windows);
    WhenUp([&](QWidget& window) {
        // The folder field is filled when the focus moves, and the focus moves properly only in an
        // active window.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto& archive = Control<QLineEdit>(window, IDC_SOURCE_PATH);
        archive.setFocus();
        QTest::keyClicks(&archive, Local(dir / "PACKED.DAT"));
        // Typing alone must not fill the folder field; otherwise it could be filled from a path
        // that is half typed.
        QCOMPARE(Text(window, IDC_OUTPUT_FOLDER), QString());
        if (byExtract) {
            QTest::mouseClick(&Control<QPushButton>(window, IDOK), Qt::LeftButton);
            // The file can be here only if the folder field was filled before the extraction read
            // it, which is the order this row is about.
            QVERIFY(ReadFile(dir / "DAGGER.SND") == snd);
        } else {
            QTest::keyClick(&archive, Qt::Key_Tab);
            QCOMPARE(window.focusWidget(), &Control<QPushButton>(window, IDC_BROWSE_SOURCE));
        }
        QCOMPARE(Text(window, IDC_OUTPUT_FOLDER), Local(dir.Path().string()));
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    QCOMPARE(dialog.DoModal(), IDCANCEL);
}

void tcQtDialogTest::FilePickerIsConfigured() {
    const tcTempDir dir;
    // Three spellings of the same name, which need a file system that tells case apart, and two
    // names that the filter has to hide: one with another base name, one with a shorter extension.
    for (const char* name : {"PACKED.DAT", "packed.dat", "Packed.Dat", "OTHER.DAT", "packed.da"}) {
        WriteFile(dir / name, {1});
    }
    CExtractDlg dialog(m_windows);
    WhenUp([&](QWidget& window) {
        // It opens in the folder of the archive field's path, and lists it.
        Control<QLineEdit>(window, IDC_SOURCE_PATH).setText(Local(dir / "PACKED.DAT"));
        WhenUp([&](QWidget& modal) {
            auto* picker = qobject_cast<QFileDialog*>(&modal);
            QVERIFY(picker);
            // The checks below reach into the picker by the object names of Qt's own widgets,
            // "fileNameEdit" and "listView", which a native dialog would not have.
            QVERIFY(picker->testOption(QFileDialog::DontUseNativeDialog));
            QCOMPARE(picker->acceptMode(), QFileDialog::AcceptOpen);
            QCOMPARE(picker->fileMode(), QFileDialog::AnyFile); // no must-exist check
            QCOMPARE(picker->nameFilters(), QStringList{"Daggerfall pack file (packed.dat)"});
            QCOMPARE(picker->defaultSuffix(), QString("DAT"));
            auto* name = picker->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            QCOMPARE(name->text(), QString("PACKED.DAT"));
            QCOMPARE(picker->directory().absolutePath(), Local(dir.Path()));

            auto* view = picker->findChild<QAbstractItemView*>("listView");
            QVERIFY(view);
            // Reads the view's rows below its root index, that is, the entries of the folder on
            // display. Sorting makes the result independent of the view's order; capitals sort
            // before small letters.
            const auto listed = [view] {
                QStringList names;
                for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
                    names << view->model()->index(row, 0, view->rootIndex()).data().toString();
                }
                names.sort();
                return names;
            };
            // Qt reads the folder in the background, so the rows may turn up after the picker is
            // visible and the comparison is repeated until they do.
            QTRY_COMPARE(listed(), (QStringList{"PACKED.DAT", "Packed.Dat", "packed.dat"}));

            // No file of this name exists and it has no extension. The picker has to accept it
            // anyway and append the default suffix, which gives NEW.DAT.
            name->setText("NEW");
            QTest::keyClick(name, Qt::Key_Return);
        });
        QTest::mouseClick(&Control<QPushButton>(window, IDC_BROWSE_SOURCE), Qt::LeftButton);
        QCOMPARE(Text(window, IDC_SOURCE_PATH), Local(dir / "NEW.DAT"));
        QCOMPARE(Text(window, IDC_OUTPUT_FOLDER), Local(dir.Path())); // it was empty
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    dialog.DoModal();
}

// It opens in the folder that its field names, or where that has gone, in
// its nearest parent; Choose takes the folder it shows.
void tcQtDialogTest::FolderPickerIsConfigured() {
    const tcTempDir dir;
    std::filesystem::create_directory(dir / "out");
    CExtractDlg dialog(m_windows);
    WhenUp([&](QWidget& window) {
        // Neither "gone" nor "deeper" exists, so the nearest parent that does is "out".
        Control<QLineEdit>(window, IDC_OUTPUT_FOLDER).setText(Local(dir / "out/gone/deeper"));
        WhenUp([&](QWidget& modal) {
            auto* picker = qobject_cast<QFileDialog*>(&modal);
            QVERIFY(picker);
            QCOMPARE(picker->windowTitle(), QString("Select Output Folder"));
            QCOMPARE(picker->fileMode(), QFileDialog::Directory);
            QVERIFY(picker->testOption(QFileDialog::ShowDirsOnly));
            QVERIFY(!picker->testOption(QFileDialog::DontUseNativeDialog)); // the desktop's
            QCOMPARE(picker->directory().absolutePath(), Local(dir / "out"));
            // QFileDialog declares its accept() as protected, while QDialog's is public. The call
            // through the base class is allowed and, being virtual, still runs the picker's own
            // version.
            static_cast<QDialog*>(picker)->accept();
        });
        QTest::mouseClick(&Control<QPushButton>(window, IDC_BROWSE_OUTPUT), Qt::LeftButton);
        QCOMPARE(Text(window, IDC_OUTPUT_FOLDER), Local(dir / "out"));
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    dialog.DoModal();
}

// The program stores nothing between runs; Qt's pickers would keep their
// state in the user's settings.
void tcQtDialogTest::PickersWriteNoSettings() {
    const QString home = qEnvironmentVariable("HOME");
    // Must stay ahead of the removal below, which deletes the home folder with everything in it.
    // Without this check, a run outside ctest would wipe the user's real home.
    if (!home.endsWith("ui_qt_home")) {
        QSKIP("needs the home of its own that ctest gives it");
    }
    std::filesystem::remove_all(home.toStdString());
    // Recreates the folder in which Qt would write its settings, so that a write would succeed and
    // be noticed. The iterator at the end also needs the home folder to exist, or it would throw.
    std::filesystem::create_directories(qEnvironmentVariable("XDG_CONFIG_HOME").toStdString());
    CExtractDlg dialog(m_windows);
    WhenUp([&](QWidget& window) {
        for (const int browse : {IDC_BROWSE_SOURCE, IDC_BROWSE_OUTPUT}) {
            // One callback per picker, queued right before the click that opens it, since the
            // click returns only when that picker has been cancelled.
            WhenUp([](QWidget& picker) { QTest::keyClick(&picker, Qt::Key_Escape); });
            QTest::mouseClick(&Control<QPushButton>(window, browse), Qt::LeftButton);
        }
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    QCOMPARE(dialog.DoModal(), IDCANCEL);
    QStringList written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.toStdString())) {
        // Empty folders are tolerated; a single file is enough to fail the test.
        if (!entry.is_directory()) {
            written << Local(entry.path().string());
        }
    }
    QCOMPARE(written, QStringList());
}

void tcQtDialogTest::CommandLineIsRead_data() {
    QTest::addColumn<QStringList>("arguments");
    // Stored as an int, which QTest can hold and print without a declaration for the enum.
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QString>("outputFolder");
    QTest::addColumn<QString>("refusal");
    using tcAction = tcCommandLine::tcAction;
    const auto row = [](const char* name, QStringList arguments, tcAction action,
                        QString archive = {}, QString output = {}, QString refusal = {}) {
        QTest::newRow(name) << arguments << static_cast<int>(action) << archive << output
                            << refusal;
    };
    row("nothing", {}, tcAction::Run);
    row("an archive", {"Arena2"}, tcAction::Run, "Arena2");
    row("an archive and a folder", {"Arena2", "out"}, tcAction::Run, "Arena2", "out");
    // After "--" words that look like options are operands, even "--help".
    row("operands after --", {"--", "-a", "--help"}, tcAction::Run, "-a", "--help");
    row("a lone dash", {"-", "out"}, tcAction::Run, "-", "out");
    row("a third operand", {"a", "b", "c"}, tcAction::Refused, {}, {}, "unexpected argument 'c'");
    row("an unknown option", {"--bogus", "Arena2"}, tcAction::Refused, {}, {},
        "unknown option '--bogus'");
    // QApplication would take this option for itself, so the row shows that the program's own
    // reader refuses it.
    row("Qt's own option", {"-platform", "xcb"}, tcAction::Refused, {}, {},
        "unknown option '-platform'");
    // An unknown option is refused even when it follows --help, but in the next row surplus
    // operands do not keep --help from being answered.
    row("an unknown option after --help", {"--help", "-x"}, tcAction::Refused, {}, {},
        "unknown option '-x'");
    row("--help with operands", {"-h", "a", "b", "c"}, tcAction::Help);
    row("--version", {"--version", "Arena2"}, tcAction::Version);
    // Help wins although --version comes first.
    row("--help and --version", {"--version", "--help"}, tcAction::Help);
}

void tcQtDialogTest::CommandLineIsRead() {
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, archive);
    QFETCH(QString, outputFolder);
    QFETCH(QString, refusal);
    // Owns the characters that argv points to. It is filled completely before a pointer is taken,
    // since a vector that grows moves its strings and would leave the pointers dangling. The first
    // entry plays the program's name.
    std::vector<std::string> texts = {"kestrune"};
    for (const QString& argument : arguments) {
        texts.push_back(argument.toStdString());
    }
    std::vector<const char*> argv;
    for (const std::string& text : texts) {
        argv.push_back(text.c_str());
    }
    const tcCommandLine line = ReadCommandLine(static_cast<int>(argv.size()), argv.data());
    QCOMPARE(static_cast<int>(line.action), action);
    QCOMPARE(QString::fromStdString(line.archive), archive);
    QCOMPARE(QString::fromStdString(line.outputFolder), outputFolder);
    QCOMPARE(QString::fromStdString(line.refusal), refusal);
}

void tcQtDialogTest::CommandLineIsAnsweredWithoutAWindow_data() {
    // Taken from the program's own text, so that rewording the usage does not break the rows that
    // expect it after a refusal.
    const QString usage = QString::fromUtf8(std::string(UsageText()));
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("output"); // 0 a pipe, 1 a full disk, 2 closed
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << 0 << "Usage: "
                            << "";
    QTest::newRow("-h and a path") << QStringList{"-h", "Arena2"} << 0 << 0 << "Usage: "
                                   << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << 0
                               << "Kestrune " KESTRUNE_VERSION "\n"
                               << "";
    // The reason is asked from strerror and not spelled out, because its wording belongs to the C
    // library. The same goes for EBADF in the next row.
    QTest::newRow("--help onto a full disk")
        << QStringList{"--help"} << 1 << 1 << ""
        << "kestrune: cannot write standard output: " + QString(std::strerror(ENOSPC)) + "\n";
    QTest::newRow("--version with standard output closed")
        << QStringList{"--version"} << 2 << 1 << ""
        << "kestrune: cannot write standard output: " + QString(std::strerror(EBADF)) + "\n";
    QTest::newRow("an unknown option") << QStringList{"--bogus", "Arena2"} << 0 << 1 << ""
                                       << "kestrune: unknown option '--bogus'\n" + usage;
    // The escape byte starts a control sequence that clears a terminal's screen. The message has
    // to print it as the four characters \x1b instead.
    QTest::newRow("an option that would drive the terminal")
        << QStringList{"--\x1b[2J"} << 0 << 1 << ""
        << "kestrune: unknown option '--\\x1b[2J'\n" + usage;
    QTest::newRow("three operands") << QStringList{"a", "b", "c"} << 0 << 1 << ""
                                    << "kestrune: unexpected argument 'c'\n" + usage;
    const QString noDisplay =
        "kestrune: cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are unset)\n";
    QTest::newRow("no display") << QStringList{} << 0 << 1 << "" << noDisplay;
    QTest::newRow("no display for both fields")
        << QStringList{"Arena2", "out"} << 0 << 1 << "" << noDisplay;
}

// Without a display and with the X11 platform, a window would end the
// program with Qt's abort; the program says so in one line instead.
void tcQtDialogTest::CommandLineIsAnsweredWithoutAWindow() {
    QFETCH(QStringList, arguments);
    QFETCH(int, output);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both variables go, and the platform is forced to X11, so that a display or a windowless
    // platform set for the test run itself cannot hide the case.
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    QProcess program;
    program.setProcessEnvironment(environment);
    if (output == 1) {
        // Linux answers a write to this device with ENOSPC, as a full disk would.
        program.setStandardOutputFile("/dev/full");
    }
    if (output == 2) {
        // The shell closes standard output and then replaces itself with the program. The first
        // word after the script becomes $0, here the program's path, and the rest become "$@", its
        // arguments. Thanks to exec the exit status seen below is the program's own.
        program.start("sh",
                      QStringList{"-c", "exec \"$0\" \"$@\" >&-", KESTRUNE_PROGRAM} + arguments);
    } else {
        program.start(KESTRUNE_PROGRAM, arguments);
    }
    QVERIFY(program.waitForFinished(20000));
    const QString printed = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString complained = QString::fromLocal8Bit(program.readAllStandardError());
    // Checked before the exit code, which means nothing if the program crashed or aborted.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), status);
    // Help is checked by its beginning and a few parts that it must mention; other output has to
    // match to the letter, including the empty output of a refusal.
    if (out.startsWith("Usage: ")) {
        QVERIFY2(printed.startsWith(out), qPrintable(printed));
        for (const char* option : {"--help", "--version", "[ARCHIVE_OR_FOLDER [OUTPUT_FOLDER]]"}) {
            QVERIFY2(printed.contains(option), option);
        }
    } else {
        QCOMPARE(printed, out);
    }
    QCOMPARE(complained, err);
}

void tcQtDialogTest::ContextMenuOpensTheAboutBox() {
    CExtractDlg dialog(m_windows);
    bool aboutSeen = false;
    WhenUp([&](QWidget& window) {
        // Three callbacks are nested here: the dialog's queues the menu's, and the menu's queues
        // the About box's. Each is queued just before the event that opens its window.
        WhenUp([&](QWidget& popup) {
            auto* menu = qobject_cast<QMenu*>(&popup);
            QVERIFY(menu);
            const QList<QAction*> actions = menu->actions();
            QVERIFY(actions.size() >= 2);
            // Indexing from the end is allowed because of the size check above. Just the last two
            // entries are fixed; what stands before them is left open.
            QVERIFY(actions.end()[-2]->isSeparator());
            QCOMPARE(actions.back()->text(), QString("&About Kestrune..."));
            // The menu has to be closed by the time this runs, because WhenUp looks for a popup
            // first and would otherwise return the menu again.
            WhenUp([&](QWidget& about) {
                QCOMPARE(about.windowTitle(), QString("About Kestrune"));
                QCOMPARE(about.parentWidget(), &window);
                QStringList texts;
                for (const QLabel* label : about.findChildren<QLabel*>()) {
                    texts << label->text();
                }
                QVERIFY(texts.contains("Kestrune Version 1.0"));
                QVERIFY(texts.contains(KESTRUNE_MAKERS_NOTICE));
                aboutSeen = true;
                QTest::keyClick(&about, Qt::Key_Return);
            });
            // In an open menu the letter alone triggers the entry, without Alt.
            QTest::keyClick(menu, Qt::Key_A); // the entry's mnemonic
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                window.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&window, &event);
        // sendEvent delivers at once, and the check relies on the menu and the About box both
        // being over when it returns.
        QVERIFY(aboutSeen);
        QVERIFY(window.isVisible());
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    QCOMPARE(dialog.DoModal(), IDCANCEL);
}

void tcQtDialogTest::F1SaysThereIsNoHelpFile() {
    CExtractDlg dialog(m_windows);
    WhenUp([&](QWidget& window) {
        WhenUp([&](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            QVERIFY(box);
            QCOMPARE(box->text(), QString("No help file is installed for Kestrune."));
            box->accept();
        });
        // Returns after the callback above has closed the box, so the Escape that follows goes to
        // the main dialog.
        QTest::keyClick(&window, Qt::Key_F1);
        QTest::keyClick(&window, Qt::Key_Escape);
    });
    QCOMPARE(dialog.DoModal(), IDCANCEL);
}

// Creates the QApplication, then the test object with its window system, and runs the slots. The
// include below it brings in moc's code, which a Q_OBJECT class defined in a .cpp file needs in
// the same file.
QTEST_MAIN(tcQtDialogTest)
#include "qt_dialog_test.moc"
