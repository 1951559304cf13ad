// Private temporary files: where a download lands before anything trusts it.
//
// A download never writes under the name it will finally carry: that name
// may belong to a file already there (the installed program, its settings),
// and a failed check must leave such a file untouched. It goes into a file
// of our own making instead, created exclusively under a fresh name, and is
// moved into place only after every check passed (or deleted when one
// failed). The only files ever deleted by their form are these: "~kvdl",
// eight hexadecimal digits, ".tmp", optionally followed by "." and decimal
// digits (the HTTP client's own temporary file of such a target).
#pragma once

#include <string>

namespace stub {

class TFileSystem;

// Makes an empty private file in `folder` (with or without its trailing
// backslash) under a name nobody used before; `path` is its full path.
// False when no such file could be created (the folder cannot be written).
bool CreatePrivateFile(TFileSystem& files, const std::string& folder, std::string& path);
// True for exactly the names of the form above.
bool IsPrivateFileName(const std::string& name);
// Deletes `path` (a private file) and the client's temporary files of it.
void RemovePrivateFile(TFileSystem& files, const std::string& path);
// Deletes every private file in `folder`: leftovers of runs that ended
// before they could clean up. Nothing of another form is touched.
void RemovePrivateFiles(TFileSystem& files, const std::string& folder);

}  // namespace stub
