// Which paths the file dialogs refuse: anything but a regular file or a
// folder (a named pipe, a socket, a device), and whatever lies in a folder
// the kernel makes up (/proc, /sys and their kind), whose "files" may block
// a reader for ever. Decided from the file's type and its file system alone:
// nothing here opens the path.
#pragma once

#include <string>

namespace mottlex {

// Why the dialogs refuse `path`, naming it; empty when it is a regular file,
// a folder or a name not yet taken in an ordinary folder.
std::string SpecialFileProblem(const std::string& path);

}  // namespace mottlex
