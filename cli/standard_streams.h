#pragma once

// Makes the three standard streams safe to use before anything else is
// opened. A descriptor among 0, 1 and 2 that is closed at start is opened on
// the null device: otherwise the next file opened, an output file, would
// take its number, and the decoder's lines would land in it. Standard output
// still fails at the first write asked of it, as it would have, and the
// program reports that. SIGPIPE is ignored, so that a reader that goes away
// early is a failed write that the program reports, not a silent death that
// leaves a file half-written. Last, an interrupt is set to remove the files
// in progress before it ends the program (RemoveFilesOnInterrupt), on
// Windows too.
//
// Returns false if a closed descriptor cannot be filled; nothing is safe to
// open then.
bool PrepareStandardStreams();
