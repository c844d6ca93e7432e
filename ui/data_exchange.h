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

// A text is shown as every host shows paths and names (Escaped): a byte
// that is not text, a control or an invisible format character is spelt
// out. Read back, the member keeps its bytes while the control still shows
// it so, and takes what the control holds once the user has changed that.
void DDX_Text(CDataExchange& dx, int id, std::string& value);
// Attaches `control` to the window's control `id`; both directions alike.
void DDX_Control(CDataExchange& dx, int id, CWndControl& control);

// What control `id` stands for, given `value`, the text it was last set to:
// `value` while the control shows it as DDX_Text showed it, else the text
// the control shows.
std::string HeldText(const IDialogWindow& window, int id, const std::string& value);
