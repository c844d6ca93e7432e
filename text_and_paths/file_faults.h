#pragma once

#include <functional>
#include <string_view>

// Where tests make the system refuse a file operation, so that every path
// that handles a refusal can be run without a broken disk. The programs
// never set it; unset, each operation costs one test of an empty function.
//
// The operations, and the path each is asked about (as messages name it):
//   Open       opening the archive (its first reader, and entry 1's second);
//              the archive's path
//   Read       reading the archive's header or a directory record; the
//              archive's path
//   Write      writing bytes to an output file; the entry's final path
//   Flush      flushing an output file before it is named; the path it is
//              to be named
//   Close      closing an output file once it is named (the stream is
//              closed all the same); its path
//   Rename     giving an output file its name; the path it is to take
//   Unlink     removing an earlier NAME.part; that path
//   FreeSpace  asking for the output folder's free space, which is then
//              unknown; the folder's path
// A refused operation fails as the system's own would, with errno set to
// the value given (on Windows, the system's error that stands for it), and
// the code that handles it runs unchanged.
enum class tcFileOperation { Open, Read, Write, Flush, Close, Rename, Unlink, FreeSpace };

// Asked before each operation, from any thread that makes one: 0 lets the
// system do it, else the errno value it fails with.
using tcFileFaults = std::function<int(tcFileOperation operation, std::string_view path)>;
tcFileFaults& FileFaults();

// Whether the operation is refused; errno then holds the reason.
bool FaultInjected(tcFileOperation operation, std::string_view path);
