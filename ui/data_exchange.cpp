/*
 * Copies text between a dialog's members and its window in the direction the flag gives, and
 * attaches control wrappers.
 */
#include "ui/data_exchange.h"

#include "ui/controls.h"
#include "ui/dialog_window.h"

void DDX_Text(CDataExchange& dx, int id, std::string& value) {
    if (dx.saveAndValidate) {
        value = dx.window.GetItemText(id);
    } else {
        dx.window.SetItemText(id, value);
    }
}

void DDX_Control(CDataExchange& dx, int id, CWndControl& control) {
    control.Attach(dx.window, id);
}
