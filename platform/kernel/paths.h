// The folders the program keeps its files in.
//
// The configuration folder holds everything the program writes for the user: the settings
// file, the emulated WIN.INI, the user's dictionary, the desk document. The data folder holds
// the read-only files that come with the program (help, dictionary template, samples). The
// runtime folder holds what lives only while the program runs (the second-start socket).
#pragma once

#include <string>

namespace kernel {

// $QUILLSET_CONFIG_DIR when set and not empty, else $XDG_CONFIG_HOME/quillset, else
// ~/.config/quillset. Created (mode 0700, with missing parents) on first use; an empty string
// when it cannot be made. The path is absolute and has no trailing slash.
std::string configFolder();
// A file inside the configuration folder; empty when the folder cannot be made.
std::string configFile(const std::string& name);

// $QUILLSET_DATA_DIR when set; else share/quillset beside the executable's bin folder when it
// exists (an installed program); else the folder named by setBuiltInDataFolder when it exists
// (a program run from its build tree); else an empty string.
std::string dataFolder();
// The fallback for a program that is not installed: the source tree's resources folder.
void setBuiltInDataFolder(const std::string& folder);

// $XDG_RUNTIME_DIR when it is a folder of this user that nobody else may enter; else a private
// folder quillset-<uid> in the temporary folder, created with mode 0700 and refused when it
// exists with another owner, other permissions or as a symbolic link. Empty when neither is
// available.
std::string runtimeFolder();

// The running program file (empty when it cannot be found).
std::string programFile();

// The path made absolute against the current folder, with "." and ".." taken out; symbolic
// links are kept (what the user named stays what is shown).
std::string fullPath(const std::string& path);
// The canonical form of a path (symbolic links, "." and ".." resolved) when the file exists,
// else its fullPath. Two paths name the same file when their canonical forms are equal.
std::string canonicalPath(const std::string& path);

// Opens a file for reading only when it is a regular file: a FIFO, a device or a folder would
// block or make no sense as a document or picture. The file is opened without waiting (so a
// FIFO nobody writes to cannot block) and checked with fstat; then the descriptor is made
// blocking again. -1 (errno EINVAL for a file that is not regular) when it cannot be opened.
int openRegularFile(const char* path);

// A 64-bit FNV-1a hash: stable across builds and runs, for names derived from paths.
unsigned long long stableHash(const std::string& text);

} // namespace kernel
