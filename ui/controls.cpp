/*
 * Forwards control operations to the dialog window under the id stored by Attach, which must
 * therefore come first.
 */
#include "ui/controls.h"

#include <cassert>

#include "ui/dialog_window.h"

void CWndControl::Attach(IDialogWindow& window, int id) {
    // Only the address is kept, so the window must outlive any use of the control.
    m_window = &window;
    m_id = id;
}

void CWndControl::EnableWindow(bool on) {
    Window().EnableItem(m_id, on);
}

IDialogWindow& CWndControl::Window() const {
    assert(m_window && "the control is used before the first data exchange");
    return *m_window;
}

void CProgressCtrl::SetRange32(std::int32_t low, std::int32_t high) {
    Window().SetProgressRange(Id(), low, high);
}

void CProgressCtrl::SetPos(std::int32_t pos) {
    Window().SetProgressPos(Id(), pos);
}
