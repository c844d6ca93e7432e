#pragma once

#include <string>

class CWndControl;
class IDialogWindow;

// One transfer between a dialog's members and its controls. Nothing is
// validated, so a transfer never fails.
struct CDataExchange {
    IDialogWindow& window;
    bool saveAndValidate; // true: controls to members; false: members to controls
};

void DDX_Text(CDataExchange& dx, int id, std::string& value);
// Attaches `control` to the window's control `id`; both directions alike.
void DDX_Control(CDataExchange& dx, int id, CWndControl& control);
