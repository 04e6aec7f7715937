// File layer of the platform stand-in. Names from data use backslashes and
// any letter case: every open maps '\' to '/' and resolves each component
// without regard to case. Modes are the C-style ones; a mode without 'b' is
// text mode, whose reads turn CR LF into LF. Handles are pointer-sized,
// 0 = none.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

typedef intptr_t platFileHandle;

platFileHandle platFile_Open(const char* path, const char* mode);
// Non-zero when the close failed (buffered bytes may be lost).
int platFile_Close(platFileHandle h);
size_t platFile_Read(platFileHandle h, void* buf, size_t size);
// At most size-1 characters, the newline kept, always terminated; null at end.
char* platFile_Gets(platFileHandle h, char* buf, int size);
// 16-bit counterpart of Gets over UTF-16LE data; count in 16-bit units.
char16_t* platFile_Getws(platFileHandle h, char16_t* buf, int count);
size_t platFile_Write(platFileHandle h, const void* buf, size_t size);
int platFile_Eof(platFileHandle h);
long platFile_Tell(platFileHandle h);
// origin 0 start, 1 current, 2 end; 0 on success. Negative positions fail.
int platFile_Seek(platFileHandle h, long offset, int origin);
int platFile_Flush(platFileHandle h);

// Size in bytes of the named file, 0 when it cannot be opened.
long platFile_Size(const char* path);
// Maps a name from data to a host path: slashes, then each existing component
// found without regard to case. Missing components are kept as given.
std::string platFile_Resolve(const char* path);
bool platFile_Exists(const char* path);
bool platFile_IsDirectory(const char* path);
// Creates every missing folder of the path's parent.
bool platFile_MakeParentDirs(const char* path);
bool platFile_MakeDirs(const char* path);
bool platFile_Remove(const char* path);

// Writes a whole user file safely: a temporary file beside it is written,
// flushed and renamed over the old one. On failure the old file is intact.
bool platFile_WriteAtomic(const char* path, const void* data, size_t size);
// The same last step for a user file written in pieces to a temporary file
// beside it (temp, closed): when written is true the temporary file is
// flushed to the disk and renamed over path; otherwise, or when that fails,
// it is removed. True when path now holds the new file.
bool platFile_CommitAtomic(const char* temp, const char* path, bool written);
// Renames a finished file over another (a temporary file over the old one).
bool platFile_Rename(const char* from, const char* to);
// Reads a whole file; false when it cannot be opened.
bool platFile_ReadAll(const char* path, std::string& out);
