#pragma once

#include <string>

#include "ui/dialog_window.h"

class CDialog;

// What the dialogs need of the toolkit beyond one window: the program's
// resources and modal runs.
class IWindowSystem {
public:
    virtual ~IWindowSystem() = default;

    // Creates a window from the dialog's template, owned by the window of the
    // modal run in progress if there is one, attaches the dialog to it, calls
    // its OnInitDialog and routes the user's commands to it until it calls
    // EndDialog; then destroys the window and returns EndDialog's result.
    virtual int RunModal(CDialog& dialog) = 0;

    // The icon resource `id` at the system's large-icon size.
    virtual tcIconHandle LoadAppIcon(int id) = 0;
    // String `id` of the program's string table; empty when there is none.
    virtual std::string LoadAppString(int id) = 0;
};
