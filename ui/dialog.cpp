/*
 * Supplies the default behaviour that derived dialogs override. DoModal hands the dialog to the
 * window system, whose callbacks arrive at the On methods; these act through Window(), so they
 * need an attached window. OnCommand routes the standard buttons to OnOK, OnCancel and OnHelp, and
 * UpdateData runs DoDataExchange in either direction.
 */
#include "ui/dialog.h"

#include <cassert>

#include "ui/dialog_templates.h"
#include "ui/dialog_window.h"
#include "ui/resource.h"
#include "ui/window_system.h"

namespace {

// Help topics of dialogs are numbered from here on, plus the template id.
constexpr std::uint32_t DIALOG_HELP_CONTEXT_BASE = 0x20000;

} // namespace

CDialog::CDialog(IWindowSystem& windows, const tcDialogTemplate& dialogTemplate)
    : m_windows(windows), m_template(dialogTemplate) {}

int CDialog::DoModal() {
    return m_windows.RunModal(*this);
}

bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

bool CDialog::OnCommand(int id) {
    switch (id) {
    case IDOK: OnOK(); return true;
    case IDCANCEL: OnCancel(); return true;
    case ID_HELP: OnHelp(); return true;
    default: return false;
    }
}

void CDialog::OnSysCommand(unsigned commandId, std::intptr_t param) {
    Window().DefaultSysCommand(commandId, param);
}

void CDialog::OnHelp() {
    // Template 102, for example, asks for topic 0x20000 + 102 = 131174.
    Window().ShowHelp(DIALOG_HELP_CONTEXT_BASE + static_cast<std::uint32_t>(m_template.id));
}

void CDialog::OnDropFiles(const std::vector<std::string>&) {}

void CDialog::OnKillFocus(int) {}

bool CDialog::UpdateData(bool saveAndValidate) {
    CDataExchange dx{Window(), saveAndValidate};
    DoDataExchange(dx);
    return true;
}

void CDialog::DoDataExchange(CDataExchange&) {}

// Ends the run without reading the controls; a dialog that needs their contents must call
// UpdateData(true) first.
void CDialog::OnOK() {
    Window().EndDialog(IDOK);
}

void CDialog::OnCancel() {
    Window().EndDialog(IDCANCEL);
}

IDialogWindow& CDialog::Window() const {
    assert(m_window && "the dialog has no window outside its modal run");
    return *m_window;
}
