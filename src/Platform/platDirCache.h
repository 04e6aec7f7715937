// Folder listings of the file layer, kept so that names from data resolve
// without regard to case without reading a folder on every open. On Linux
// every kept listing is watched (inotify) and follows each change the kernel
// reports, so a file made behind the program's back is found at the next
// lookup. A folder that cannot be watched (a network or user-space file
// system, or no watches left) is never kept: it is looked at afresh each time.
#pragma once
#include <string>

// Maps a name from data to a host path: '\' becomes '/', then each component
// is found without regard to case (the exact spelling first). Components
// after the first that does not exist are kept as given; *missing (if not
// null) then tells that the path names nothing, so a read need not try it.
std::string platDirCache_Resolve(const char* path, bool* missing);

// Forgets every listing and watch. Files made outside the file layer need no
// flush (the listings follow the kernel's change notices); a file system
// mounted over a kept folder does.
void platDirCache_Flush();
// The calling thread changed a folder itself: the next lookup takes in the
// change notices first, even inside a run of lookups.
void platDirCache_NoteChange();

// A run of lookups that form one search (the resource search path tries a
// name in several folders): the change notices and the current folder are
// checked once, at its start, rather than at every lookup. Runs nest; they
// belong to the calling thread.
void platDirCache_BeginLookups();
void platDirCache_EndLookups();

// Off: no folder is watched, so none is kept (the rule for file systems
// without change notices). On by default; for tests of that rule.
void platDirCache_UseChangeNotices(bool on);
