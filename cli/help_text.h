#pragma once

#include <string_view>

// The synopsis printed after a usage error.
std::string_view UsageText();
// The synopsis, what the program does, the options, where its output goes
// and the exit statuses, for --help.
std::string_view HelpText();
