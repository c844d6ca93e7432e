#pragma once

#include <string>

class IWindowSystem;

// The application: one modal main dialog, and when it ends the program ends.
class CExtractApp {
public:
    // Runs the main dialog modally on the archive or folder `fileName` and
    // the output folder `outputFolder` that the program was started with
    // (empty for none). Returns false: there is nothing left to run once the
    // dialog has gone, so the toolkit ends the program.
    bool InitInstance(IWindowSystem& windows, std::string fileName = {},
                      std::string outputFolder = {});
};
