/*
 * Moves texts between dialog members and controls; comparing escaped spellings on the way back
 * means an escaped text never has to be decoded.
 */
#include "ui/data_exchange.h"

#include "text_and_paths/shown_text.h"
#include "ui/controls.h"
#include "ui/dialog_window.h"

void DDX_Text(CDataExchange& dx, int id, std::string& value) {
    if (dx.saveAndValidate) {
        value = HeldText(dx.window, id, value);
    } else {
        dx.window.SetItemText(id, Escaped(value));
    }
}

void DDX_Control(CDataExchange& dx, int id, CWndControl& control) {
    // Only binds the wrapper, so repeating it on each exchange does no harm.
    control.Attach(dx.window, id);
}

std::string HeldText(const IDialogWindow& window, int id, const std::string& value) {
    std::string shown = window.GetItemText(id);
    return shown == Escaped(value) ? value : shown;
}
