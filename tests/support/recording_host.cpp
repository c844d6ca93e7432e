/*
 * Turns each call on the host into one line of `calls`, in order, so that tests can compare a
 * whole run with a list of strings.
 */
#include "tests/support/recording_host.h"

tcExtractPaths tcRecordingHost::FetchPaths() {
    calls.push_back("FetchPaths");
    return m_paths;
}

void tcRecordingHost::ShowFileName(std::string_view name) {
    calls.push_back("ShowFileName " + std::string(name));
}

void tcRecordingHost::SetProgressRange(std::int32_t total) {
    calls.push_back("SetProgressRange " + std::to_string(total));
}

void tcRecordingHost::SetProgressPos(std::int64_t pos) {
    calls.push_back("SetProgressPos " + std::to_string(pos));
}

void tcRecordingHost::EnableClose(bool on) {
    calls.push_back(on ? "EnableClose on" : "EnableClose off");
}

void tcRecordingHost::ShowWarning(std::string_view text, std::string_view caption,
                                  std::string_view) {
    // The caption goes first, the reverse of the parameter order, and the details are not
    // recorded.
    calls.push_back("ShowWarning " + std::string(caption) + ": " + std::string(text));
}
