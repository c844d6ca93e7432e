#include "ui/extract_dlg.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "archive/archive_locator.h"
#include "archive/extract_command.h"
#include "text_and_paths/shown_text.h"
#include "ui/about_dlg.h"
#include "ui/dialog_templates.h"
#include "ui/resource.h"
#include "ui/window_system.h"

namespace {

// System-menu command ids use only their upper twelve bits; the system keeps
// the low four for itself.
constexpr unsigned SYSCOMMAND_ID_MASK = 0xFFF0;

} // namespace

CExtractDlg::CExtractDlg(IWindowSystem& windows, std::string fileName, std::string outputFolder)
    : CDialog(windows, MAIN_DIALOG_TEMPLATE), m_hIcon(windows.LoadAppIcon(IDR_MAINFRAME)),
      m_strOutputFolder(std::move(outputFolder)), m_strFileName(std::move(fileName)) {}

void CExtractDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, IDC_SOURCE_PATH, m_strSourcePath);
    DDX_Text(dx, IDC_OUTPUT_FOLDER, m_strOutputFolder);
    DDX_Control(dx, IDC_PROGRESS, m_ctlProgress);
    DDX_Text(dx, IDC_FILE_PROGRESS, m_strFileProgress);
    DDX_Control(dx, IDCANCEL, m_btnClose);
}

bool CExtractDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (Window().HasSystemMenu()) {
        const std::string aboutMenu = Windows().LoadAppString(IDS_ABOUTBOX);
        if (!aboutMenu.empty()) {
            Window().AppendSystemMenuSeparator();
            Window().AppendSystemMenuItem(IDM_ABOUTBOX, aboutMenu);
        }
    }
    Window().SetIcon(m_hIcon, tcIconSize::Big);
    Window().SetIcon(m_hIcon, tcIconSize::Small);
    Window().DragAcceptFiles(true);
    if (!m_strFileName.empty()) {
        TakeArchive(m_strFileName);
    }
    return true;
}

// Extract has its own entry ahead of the base's IDOK, so it never closes the
// dialog.
bool CExtractDlg::OnCommand(int id) {
    switch (id) {
    case IDC_BROWSE_SOURCE: OnBrowseSource(); return true;
    case IDC_BROWSE_OUTPUT: OnBrowseOutput(); return true;
    case IDOK: OnExtract(); return true;
    default: return CDialog::OnCommand(id);
    }
}

void CExtractDlg::OnSysCommand(unsigned commandId, std::intptr_t param) {
    if ((commandId & SYSCOMMAND_ID_MASK) == IDM_ABOUTBOX) {
        CAboutDlg about(Windows());
        about.DoModal();
    } else {
        CDialog::OnSysCommand(commandId, param);
    }
}

void CExtractDlg::OnExtract() {
    ::OnExtract(*this);
}

// Each picker opens where the path in its field, as the user sees it, points:
// the archive's folder, or the output folder itself.
void CExtractDlg::OnBrowseSource() {
    const std::string archive = HeldText(Window(), IDC_SOURCE_PATH, m_strSourcePath);
    const std::string startFolder = archive.empty() ? "" : ArchiveFolder(archive);
    if (const auto path = Window().PickOpenFile(SOURCE_PICKER_SETTINGS, startFolder)) {
        TakeArchive(*path);
    }
}

void CExtractDlg::OnBrowseOutput() {
    const std::string startFolder = HeldText(Window(), IDC_OUTPUT_FOLDER, m_strOutputFolder);
    if (const auto folder = Window().PickFolder(OUTPUT_PICKER_TITLE, startFolder)) {
        m_strOutputFolder = *folder;
        UpdateData(false);
    }
}

// Several paths dropped at once: the first is the one the user aimed with.
void CExtractDlg::OnDropFiles(const std::vector<std::string>& paths) {
    TakeArchive(paths.front());
}

// Only the folder field changes: a transfer would put the archive member,
// which the typing has left behind, back into the archive field. A typed
// folder is not searched, which would rewrite what the user is typing.
void CExtractDlg::OnKillFocus(int id) {
    if (id != IDC_SOURCE_PATH || !FolderFieldIsFree()) {
        return;
    }
    const std::string archive = HeldText(Window(), IDC_SOURCE_PATH, m_strSourcePath);
    if (!archive.empty() && LocateArchive(archive).operand == tcArchiveOperand::File) {
        FillFolderFrom(archive);
        Window().SetItemText(IDC_OUTPUT_FOLDER, m_strFilledFolder);
    }
}

void CExtractDlg::TakeArchive(std::string_view path) {
    const tcArchiveLocation location = LocateArchive(path);
    if (location.operand == tcArchiveOperand::NoneInFolder) {
        ShowWarning(location.message, ARCHIVE_NOT_FOUND_CAPTION, "");
        return;
    }
    m_strSourcePath = location.archive;
    if (FolderFieldIsFree()) {
        FillFolderFrom(m_strSourcePath);
    }
    UpdateData(false);
}

// Judged by what the user sees in the field, whatever its member holds.
bool CExtractDlg::FolderFieldIsFree() const {
    const std::string shown = Window().GetItemText(IDC_OUTPUT_FOLDER);
    return shown.empty() || shown == m_strFilledFolder;
}

void CExtractDlg::FillFolderFrom(const std::string& archive) {
    m_strOutputFolder = ArchiveFolder(archive);
    m_strFilledFolder = Escaped(m_strOutputFolder);
}

tcExtractPaths CExtractDlg::FetchPaths() {
    UpdateData(true);
    return {m_strSourcePath, m_strOutputFolder};
}

void CExtractDlg::ShowFileName(std::string_view name) {
    m_strFileProgress = name;
    UpdateData(false);
}

void CExtractDlg::SetProgressRange(std::int32_t total) {
    m_ctlProgress.SetRange32(0, total);
}

void CExtractDlg::SetProgressPos(std::int64_t pos) {
    // The bar's range ends at a 32-bit unpackedSize; a last chunk past it
    // leaves the bar full.
    m_ctlProgress.SetPos(static_cast<std::int32_t>(std::min<std::int64_t>(pos, INT32_MAX)));
}

void CExtractDlg::EnableClose(bool on) {
    m_btnClose.EnableWindow(on);
}

// The texts name paths as the core quotes them, raw; they are shown as
// every host shows a path.
void CExtractDlg::ShowWarning(std::string_view text, std::string_view caption,
                              std::string_view details) {
    Window().ShowWarningBox(Escaped(text), caption, Escaped(details));
}
