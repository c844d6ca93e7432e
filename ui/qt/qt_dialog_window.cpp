#include "ui/qt/qt_dialog_window.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QUrl>

#include <algorithm>
#include <vector>

#include "ui/dialog.h"
#include "ui/dialog_templates.h"
#include "ui/qt/focus_frame_style.h"
#include "ui/qt/qt_window_system.h"
#include "ui/resource.h"

namespace {

using namespace tcStyle;

constexpr std::uint32_t BUTTON_TYPE_MASK = 0x0F, STATIC_TYPE_MASK = 0x1F;

// The dialog's texts are UTF-8; a path in them is shown escaped, so that
// every byte the file system allows comes through as text.
QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// A path as the file system spells it.
std::string FileSystemPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// A path from the file system's bytes, for Qt's own calls.
QString FromFileSystem(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

// The bytes that a local file's URL names: it carries them percent-encoded,
// and those of a name that is not UTF-8 would not survive a QString. A URL
// with a host other than this machine's is a network path Qt spells.
std::string LocalFileBytes(const QUrl& url) {
    if (!url.host().isEmpty() && url.host() != "localhost") {
        return FileSystemPath(url.toLocalFile());
    }
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

// The local files and folders that a drag carries, in its order.
std::vector<std::string> DroppedPaths(const QMimeData* data) {
    std::vector<std::string> paths;
    if (data) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile()) {
                paths.push_back(LocalFileBytes(url));
            }
        }
    }
    return paths;
}

// value * numerator / denominator, rounded to the nearest, as the platform
// of the templates scales dialog units.
int MulDiv(int value, int numerator, int denominator) {
    return (value * numerator + denominator / 2) / denominator;
}

Qt::WindowFlags WindowFlagsOf(const tcDialogTemplate& dialogTemplate) {
    // A window of its own gets its own taskbar entry; a dialog rides on its
    // owner's. The customised hints leave out the maximise button.
    Qt::WindowFlags flags = (dialogTemplate.exStyle & EX_APPWINDOW) ? Qt::Window : Qt::Dialog;
    flags |= Qt::CustomizeWindowHint;
    if (dialogTemplate.style & CAPTION) {
        flags |= Qt::WindowTitleHint;
    }
    if (dialogTemplate.style & SYSMENU) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (dialogTemplate.style & MINIMIZEBOX) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    return flags;
}

// The folder at `path`, or where it does not exist its nearest existing
// parent; relative to the working directory.
QString ExistingFolder(std::string_view path) {
    QString folder = QDir(FromFileSystem(path)).absolutePath();
    while (!QFileInfo(folder).isDir() && !QDir(folder).isRoot()) {
        folder = QFileInfo(folder).path();
    }
    return folder;
}

// The one filter as Qt spells it, "description (pattern)".
QString NameFilter(const tcOpenFileSettings& settings) {
    const QString description = FromUtf8(settings.filterDescription);
    const QString pattern = '(' + FromUtf8(settings.filterPattern) + ')';
    return description.endsWith(pattern) ? description : description + ' ' + pattern;
}

} // namespace

tcQtDialogWindow::tcQtDialogWindow(CDialog& dialog, QWidget* owner)
    : QDialog(owner, WindowFlagsOf(dialog.Template())), m_dialog(dialog),
      m_template(dialog.Template()), m_buttonStyle(new tcFocusFrameStyle) {
    m_buttonStyle->setParent(this);
    // The template's font is the platform's dialog font at 8 points; here it
    // is the desktop's font at the desktop's size, which the window has from
    // the application. Its base units are measured as the template's
    // platform does: the average width over the alphabet in both cases,
    // rounded, and the height.
    const QFontMetrics metrics(font());
    const int alphabet =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    m_baseUnits = QSize((alphabet / 26 + 1) / 2, metrics.height());

    setWindowTitle(FromUtf8(m_template.caption));
    setFixedSize(DialogUnitsToPixels(0, 0, m_template.width, m_template.height).size());
    CreateControls();
    if (m_template.style & SYSMENU) {
        if (m_template.style & MINIMIZEBOX) {
            m_systemMenu.append({SYSCOMMAND_MINIMIZE, "Mi&nimise"});
        }
        m_systemMenu.append({SYSCOMMAND_CLOSE, "&Close\tAlt+F4"});
    }
}

QString tcQtDialogWindow::ControlName(std::size_t index) {
    return QString("control-%1").arg(index);
}

QRect tcQtDialogWindow::DialogUnitsToPixels(int x, int y, int width, int height) const {
    const int w = m_baseUnits.width(), h = m_baseUnits.height();
    return {MulDiv(x, w, 4), MulDiv(y, h, 8), MulDiv(width, w, 4), MulDiv(height, h, 8)};
}

void tcQtDialogWindow::CreateControls() {
    QWidget* previousTabStop = nullptr;
    for (std::size_t index = 0; index < m_template.controls.size(); ++index) {
        const tcControlTemplate& control = m_template.controls[index];
        QRect place = DialogUnitsToPixels(control.x, control.y, control.width, control.height);
        QWidget* widget = nullptr;
        switch (control.controlClass) {
        case tcControlClass::Button: {
            auto* button = new QPushButton(FromUtf8(control.text), this);
            button->setDefault((control.style & BUTTON_TYPE_MASK) == BUTTON_DEFPUSH);
            button->setStyle(m_buttonStyle);
            const int id = control.id;
            connect(button, &QPushButton::clicked, this, [this, id] { m_dialog.OnCommand(id); });
            widget = button;
            break;
        }
        case tcControlClass::Edit:
            widget = new QLineEdit(FromUtf8(control.text), this);
            widget->installEventFilter(this); // for its focus
            break;
        case tcControlClass::Static:
            if ((control.style & STATIC_TYPE_MASK) == STATIC_ICON) {
                // An icon control takes the size of the system's large icon.
                auto* icon = new QLabel(this);
                const int side = style()->pixelMetric(QStyle::PM_LargeIconSize);
                icon->setPixmap(AppIcon(control.iconId).pixmap(side, side));
                place.setSize({side, side});
                widget = icon;
            } else if ((control.style & STATIC_TYPE_MASK) == STATIC_ETCHEDHORZ) {
                auto* line = new QFrame(this);
                line->setFrameShape(QFrame::HLine);
                line->setFrameShadow(QFrame::Sunken);
                place.setHeight(std::max(place.height(), 2));
                widget = line;
            } else {
                auto* label = new QLabel(FromUtf8(control.text), this);
                label->setTextFormat(Qt::PlainText);
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                // The template's boxes fit its own font's glyphs; another
                // face must not clip the text.
                place.setSize(place.size().expandedTo(label->sizeHint()));
                widget = label;
            }
            break;
        case tcControlClass::Progress: {
            auto* bar = new QProgressBar(this);
            bar->setRange(0, 100);
            bar->setValue(0);
            bar->setTextVisible(false);
            widget = bar;
            break;
        }
        }
        widget->setObjectName(ControlName(index));
        widget->setGeometry(place);
        if (control.style & TABSTOP) {
            widget->setFocusPolicy(Qt::StrongFocus);
            if (previousTabStop) {
                setTabOrder(previousTabStop, widget);
            } else {
                m_firstTabStop = widget;
            }
            previousTabStop = widget;
        } else {
            widget->setFocusPolicy(Qt::NoFocus);
        }
        if (control.id != IDC_STATIC) {
            m_items[control.id] = widget;
        }
    }
}

int tcQtDialogWindow::RunModal() {
    // Owned dialogs are centred over their owner by Qt; the rest in the
    // primary screen's work area, before OnInitDialog, so that a message it
    // shows stands where the dialog will.
    if (!parentWidget()) {
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        QGuiApplication::primaryScreen()->availableGeometry()));
    }
    m_dialog.Attach(*this);
    m_bRunning = true;
    if (m_dialog.OnInitDialog() && m_firstTabStop) {
        m_firstTabStop->setFocus();
    }
    const int result = exec();
    m_bRunning = false;
    m_dialog.Detach();
    return result;
}

QWidget& tcQtDialogWindow::Item(int id) const {
    return *m_items.at(id);
}

QProgressBar& tcQtDialogWindow::Progress(int id) const {
    return *qobject_cast<QProgressBar*>(&Item(id));
}

std::string tcQtDialogWindow::GetItemText(int id) const {
    QWidget& item = Item(id);
    if (const auto* edit = qobject_cast<QLineEdit*>(&item)) {
        return ToUtf8(edit->text());
    }
    if (const auto* label = qobject_cast<QLabel*>(&item)) {
        return ToUtf8(label->text());
    }
    if (const auto* button = qobject_cast<QPushButton*>(&item)) {
        return ToUtf8(button->text());
    }
    return {};
}

void tcQtDialogWindow::SetItemText(int id, std::string_view text) {
    QWidget& item = Item(id);
    if (auto* edit = qobject_cast<QLineEdit*>(&item)) {
        edit->setText(FromUtf8(text));
    } else if (auto* label = qobject_cast<QLabel*>(&item)) {
        label->setText(FromUtf8(text));
    } else if (auto* button = qobject_cast<QPushButton*>(&item)) {
        button->setText(FromUtf8(text));
    }
    item.repaint();
}

void tcQtDialogWindow::EnableItem(int id, bool on) {
    Item(id).setEnabled(on);
    Item(id).repaint();
}

// The bar behaves as the platform's progress control: a new range keeps the
// position, clamped into it, and an empty range shows an empty bar rather
// than Qt's busy animation.
void tcQtDialogWindow::SetProgressRange(int id, std::int32_t low, std::int32_t high) {
    QProgressBar& bar = Progress(id);
    const int pos = bar.value();
    bar.setRange(low, high > low ? high : low + 1);
    bar.setValue(std::clamp(pos, bar.minimum(), bar.maximum()));
    bar.repaint();
}

void tcQtDialogWindow::SetProgressPos(int id, std::int32_t pos) {
    QProgressBar& bar = Progress(id);
    bar.setValue(std::clamp(pos, bar.minimum(), bar.maximum()));
    bar.repaint();
}

void tcQtDialogWindow::ShowWarningBox(std::string_view text, std::string_view caption,
                                      std::string_view details) {
    QMessageBox box(QMessageBox::Warning, FromUtf8(caption), FromUtf8(text), QMessageBox::Ok, this);
    // Qt's box sets the informative text apart from the text by a gap, as
    // the blank line does elsewhere.
    box.setInformativeText(FromUtf8(details));
    // A path that looks like markup is still a path. The box's own setting
    // leaves the informative text as it guesses, so each label is told.
    for (QLabel* label : box.findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
    }
    box.exec();
}

std::optional<std::string> tcQtDialogWindow::PickOpenFile(const tcOpenFileSettings& settings,
                                                          std::string_view startFolder) {
    // Qt's own picker: the desktop's pickers (the portal, GTK) have no name
    // box in open mode, so they can neither show the preset name nor accept
    // a typed name that does not exist yet.
    QFileDialog picker(this);
    picker.setOption(QFileDialog::DontUseNativeDialog);
    picker.setAcceptMode(QFileDialog::AcceptOpen);
    picker.setFileMode(settings.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    picker.setFilter(picker.filter() & ~QDir::CaseSensitive);
    picker.setNameFilter(NameFilter(settings));
    QString extension = FromUtf8(settings.defaultExtension);
    if (extension.startsWith('.')) {
        extension.remove(0, 1); // Qt wants the extension without its dot
    }
    picker.setDefaultSuffix(extension);
    if (!startFolder.empty()) {
        picker.setDirectory(ExistingFolder(startFolder));
    }
    picker.selectFile(FromUtf8(settings.initialName));
    if (picker.exec() != QDialog::Accepted || picker.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return FileSystemPath(picker.selectedFiles().constFirst());
}

// The desktop's own folder picker where there is one, with its bookmarks and
// the portal's access from a sandbox.
std::optional<std::string> tcQtDialogWindow::PickFolder(std::string_view title,
                                                        std::string_view startFolder) {
    QFileDialog picker(this, FromUtf8(title));
    if (!startFolder.empty()) {
        picker.setDirectory(ExistingFolder(startFolder));
    }
    picker.setFileMode(QFileDialog::Directory);
    picker.setOption(QFileDialog::ShowDirsOnly);
    if (picker.exec() != QDialog::Accepted || picker.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return FileSystemPath(picker.selectedFiles().constFirst());
}

bool tcQtDialogWindow::HasSystemMenu() const {
    return m_template.style & SYSMENU;
}

void tcQtDialogWindow::AppendSystemMenuSeparator() {
    m_systemMenu.append({0, QString()});
}

void tcQtDialogWindow::AppendSystemMenuItem(unsigned commandId, std::string_view text) {
    m_systemMenu.append({commandId, FromUtf8(text)});
}

// Qt keeps one window icon with all its sizes, so the big and the small icon
// are the same call.
void tcQtDialogWindow::SetIcon(tcIconHandle icon, tcIconSize) {
    setWindowIcon(AppIcon(icon));
}

// A line edit takes dropped text itself; while the dialog takes files, a
// drop anywhere on it, a field included, goes to the dialog.
void tcQtDialogWindow::DragAcceptFiles(bool accept) {
    setAcceptDrops(accept);
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        edit->setAcceptDrops(!accept);
    }
}

void tcQtDialogWindow::DefaultSysCommand(unsigned commandId, std::intptr_t) {
    switch (commandId) {
    case SYSCOMMAND_CLOSE: m_dialog.OnCommand(IDCANCEL); break;
    case SYSCOMMAND_MINIMIZE:
        if (m_template.style & MINIMIZEBOX) {
            showMinimized();
        }
        break;
    default: break;
    }
}

void tcQtDialogWindow::ShowHelp(std::uint32_t) {
    QMessageBox::information(this, "Kestrune", "No help file is installed for Kestrune.");
}

void tcQtDialogWindow::EndDialog(int result) {
    done(result);
}

void tcQtDialogWindow::reject() {
    m_dialog.OnCommand(IDCANCEL);
}

// Qt tells a widget, not its window, that it lost the focus. Once the run
// is over the dialog has gone from the window, and hears of nothing.
bool tcQtDialogWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && m_bRunning) {
        for (const auto& [id, widget] : m_items) {
            if (widget == watched) {
                m_dialog.OnKillFocus(id);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Styles draw the focus frame only once the keyboard has moved the focus,
// and showing a window forgets that it has; the user should see from the
// start which button has the focus.
void tcQtDialogWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    setAttribute(Qt::WA_KeyboardFocusChange);
}

void tcQtDialogWindow::closeEvent(QCloseEvent* event) {
    m_dialog.OnSysCommand(SYSCOMMAND_CLOSE, 0);
    event->setAccepted(!isVisible());
}

void tcQtDialogWindow::contextMenuEvent(QContextMenuEvent* event) {
    if (m_systemMenu.isEmpty()) {
        return;
    }
    QMenu menu(this);
    for (const auto& [commandId, text] : m_systemMenu) {
        if (commandId == 0) {
            menu.addSeparator();
        } else {
            menu.addAction(text)->setData(commandId);
        }
    }
    if (const QAction* chosen = menu.exec(event->globalPos())) {
        m_dialog.OnSysCommand(chosen->data().toUInt(), 0);
    }
}

void tcQtDialogWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedPaths(event->mimeData()).empty()) {
        event->acceptProposedAction();
    }
}

void tcQtDialogWindow::dropEvent(QDropEvent* event) {
    const std::vector<std::string> paths = DroppedPaths(event->mimeData());
    if (paths.empty()) {
        return;
    }
    event->acceptProposedAction();
    m_dialog.OnDropFiles(paths);
}

void tcQtDialogWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        m_dialog.OnHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}
