/*
 * Implements the file layer over C stdio and POSIX calls. Every name first goes through
 * platDirCache_Resolve, so lookups ignore case, and a read of a name the cached listings mark
 * missing fails without touching the disk. A handle is a heap OpenFile holding the stream and
 * whether the mode was text; the read calls consult that flag to fold CR LF into LF. Calls that
 * create, remove or rename files then call platDirCache_NoteChange so later lookups see the
 * change. User files are replaced by writing a temporary file beside them, syncing it and renaming
 * it over the target.
 */
#include "Platform/platFile.h"

#include "Platform/platDirCache.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a platFileHandle points to: made by platFile_Open, deleted only by platFile_Close; text is
// true when the mode had no 'b' and makes Read, Gets and Getws fold CR LF.
struct OpenFile {
    FILE* fp;
    bool text;
};

// True for anything stat can reach, folders included; Exists calls it only after the cache has not
// marked the name missing.
bool PathExists(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

// The handle is the OpenFile pointer itself, so handle 0 gives null, which every caller below
// checks before use.
OpenFile* FromHandle(platFileHandle h) { return reinterpret_cast<OpenFile*>(h); }

// "r" and "rt" are both text; any of 'w', 'a' or '+' marks a mode that may write, "r+" included.
bool IsTextMode(const char* mode) { return strchr(mode, 'b') == nullptr; }
bool IsWriteMode(const char* mode) { return strpbrk(mode, "wa+") != nullptr; }

// fopen accepts 't' only on some systems, and "wc" (commit on flush) is a
// plain "w" here; drop both letters.
std::string HostMode(const char* mode)
{
    // Example: "wc" becomes "w", "rt" becomes "r", "rb" stays "rb".
    std::string m;
    for (const char* c = mode; *c; c++)
        if (*c != 't' && *c != 'c')
            m += *c;
    return m;
}

} // namespace

std::string platFile_Resolve(const char* path) { return platDirCache_Resolve(path, nullptr); }

platFileHandle platFile_Open(const char* path, const char* mode)
{
    // Null path, null mode and the empty name give 0 before any lookup.
    if (!path || !mode || !*path)
        return 0;
    // Set by the cache when its listings do not hold the name.
    bool missing = false;
    std::string host = platDirCache_Resolve(path, &missing);
    // A read needs the file there; the folders' listings already tell.
    if (missing && mode[0] == 'r')
        return 0;
    // 'w' and 'a' opens create missing parent folders so a new file can go into a new folder; an
    // 'r' mode, "r+" included, never creates folders.
    if (IsWriteMode(mode) && mode[0] != 'r')
        platFile_MakeParentDirs(host.c_str());
    FILE* fp = fopen(host.c_str(), HostMode(mode).c_str());
    if (!fp)
        return 0;
    struct stat st;
    // fopen can succeed on a folder on POSIX systems; such a stream is closed so a folder name
    // never yields a handle.
    if (fstat(fileno(fp), &st) == 0 && S_ISDIR(st.st_mode)) {
        fclose(fp);
        return 0;
    }
    // Any open not starting with 'r' may have created or truncated a file, so the cache is told of
    // a change.
    if (mode[0] != 'r')
        platDirCache_NoteChange();
    return reinterpret_cast<platFileHandle>(new OpenFile{fp, IsTextMode(mode)});
}

int platFile_Close(platFileHandle h)
{
    int result = 0;
    if (OpenFile* f = FromHandle(h)) {
        // A failed close can mean buffered bytes never reached the disk.
        result = fclose(f->fp) == 0 ? 0 : -1;
        delete f;
    }
    return result;
}

size_t platFile_Read(platFileHandle h, void* buf, size_t size)
{
    OpenFile* f = FromHandle(h);
    if (!f || !buf)
        return 0;
    // Binary reads go straight to fread; text reads take one byte at a time so a CR LF pair can be
    // folded.
    if (!f->text)
        return fread(buf, 1, size, f->fp);
    // Text mode: CR LF reads as LF.
    unsigned char* out = static_cast<unsigned char*>(buf);
    size_t n = 0;
    while (n < size) {
        int c = fgetc(f->fp);
        if (c == EOF)
            break;
        // A lone CR is kept and the byte after it pushed back for the next read; a CR at end of
        // file stays a CR. Example: 'a' CR LF 'b' reads as 'a' LF 'b', three bytes.
        if (c == '\r') {
            int next = fgetc(f->fp);
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                ungetc(next, f->fp);
        }
        out[n++] = (unsigned char)c;
    }
    return n;
}

char* platFile_Gets(platFileHandle h, char* buf, int size)
{
    OpenFile* f = FromHandle(h);
    if (!f || !buf || size <= 0)
        return nullptr;
    // fgets keeps the newline and stops after size-1 bytes; the text fix below can only shorten
    // the line.
    if (!fgets(buf, size, f->fp))
        return nullptr;
    if (f->text) {
        size_t len = strlen(buf);
        // A trailing CR LF becomes LF and the terminator moves back one: "ab\r\n" (4 characters)
        // becomes "ab\n" (3).
        if (len >= 2 && buf[len - 2] == '\r' && buf[len - 1] == '\n') {
            buf[len - 2] = '\n';
            buf[len - 1] = 0;
        } else if (len > 0 && len == (size_t)size - 1 && buf[len - 1] == '\r') {
            // The buffer filled at the CR of a CR LF: the pair still reads as
            // one LF, so the line fits as it would have without the CR.
            int next = fgetc(f->fp);
            if (next == '\n')
                buf[len - 1] = '\n';
            else if (next != EOF)
                ungetc(next, f->fp);
        }
    }
    return buf;
}

char16_t* platFile_Getws(platFileHandle h, char16_t* buf, int count)
{
    OpenFile* f = FromHandle(h);
    if (!f || !buf || count <= 0)
        return nullptr;
    int n = 0;
    // One little-endian 16-bit unit per pass, leaving room for the terminator; an odd byte left at
    // end of file is consumed but not stored.
    while (n < count - 1) {
        unsigned char b[2];
        if (fread(b, 1, 2, f->fp) != 2)
            break;
        char16_t c = (char16_t)(b[0] | (b[1] << 8));
        // A CR followed by LF becomes one LF; any other unit after a CR is stepped back over by
        // seeking two bytes, so it is read next. A CR as the last unit stays a CR.
        if (f->text && c == u'\r') {
            unsigned char nb[2];
            if (fread(nb, 1, 2, f->fp) == 2) {
                char16_t next = (char16_t)(nb[0] | (nb[1] << 8));
                if (next == u'\n')
                    c = u'\n';
                else
                    fseek(f->fp, -2, SEEK_CUR);
            }
        }
        buf[n++] = c;
        // The newline is kept and ends the line, as with fgets.
        if (c == u'\n')
            break;
    }
    // Nothing read means end of file: null, matching Gets.
    if (n == 0)
        return nullptr;
    buf[n] = 0;
    return buf;
}

size_t platFile_Write(platFileHandle h, const void* buf, size_t size)
{
    OpenFile* f = FromHandle(h);
    if (!f || !buf)
        return 0;
    return fwrite(buf, 1, size, f->fp);
}

int platFile_Eof(platFileHandle h)
{
    OpenFile* f = FromHandle(h);
    // A null handle reports end of file so read loops over it stop.
    return f ? feof(f->fp) : 1;
}

long platFile_Tell(platFileHandle h)
{
    OpenFile* f = FromHandle(h);
    return f ? ftell(f->fp) : -1;
}

int platFile_Seek(platFileHandle h, long offset, int origin)
{
    OpenFile* f = FromHandle(h);
    // origin 0, 1, 2 maps onto SEEK_SET, SEEK_CUR, SEEK_END; any other origin, and a negative
    // offset from the start, fails without moving.
    if (!f || origin < 0 || origin > 2)
        return -1;
    static const int kWhence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin == 0 && offset < 0)
        return -1;
    return fseek(f->fp, offset, kWhence[origin]) == 0 ? 0 : -1;
}

int platFile_Flush(platFileHandle h)
{
    OpenFile* f = FromHandle(h);
    return f ? fflush(f->fp) : -1;
}

long platFile_Size(const char* path)
{
    // Opened in binary so CR bytes count; a file that cannot be opened or measured gives 0, the
    // same as an empty one.
    platFileHandle h = platFile_Open(path, "rb");
    if (!h)
        return 0;
    platFile_Seek(h, 0, 2);
    long size = platFile_Tell(h);
    platFile_Close(h);
    return size < 0 ? 0 : size;
}

bool platFile_Exists(const char* path)
{
    bool missing = false;
    std::string host = platDirCache_Resolve(path, &missing);
    // The cache's verdict comes first, so a name it marks missing is false without a stat.
    return !missing && PathExists(host);
}

bool platFile_IsDirectory(const char* path)
{
    bool missing = false;
    std::string host = platDirCache_Resolve(path, &missing);
    struct stat st;
    return !missing && stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool platFile_MakeDirs(const char* path)
{
    std::string p = platFile_Resolve(path);
    if (p.empty())
        return false;
    // Creates each prefix ending before a '/' and then the whole path, left to right, passing over
    // ones that exist. Example: "a/b/c" tries "a", "a/b", "a/b/c". Starting at 1 means an absolute
    // path never tries to make the empty name.
    for (size_t i = 1; i <= p.size(); i++) {
        if (i == p.size() || p[i] == '/') {
            std::string part = p.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
                return false;
        }
    }
    platDirCache_NoteChange();
    // Checked by IsDirectory, so a plain file standing at the path gives false although mkdir
    // reported EEXIST.
    return platFile_IsDirectory(p.c_str());
}

bool platFile_MakeParentDirs(const char* path)
{
    std::string p = platFile_Resolve(path);
    size_t slash = p.rfind('/');
    // No slash, or only the root's, leaves no folder to create. Example: "save/slot1.dat" makes
    // "save".
    if (slash == std::string::npos || slash == 0)
        return true;
    return platFile_MakeDirs(p.substr(0, slash).c_str());
}

bool platFile_Remove(const char* path)
{
    // NoteChange runs whether or not unlink succeeded.
    bool ok = unlink(platFile_Resolve(path).c_str()) == 0;
    platDirCache_NoteChange();
    return ok;
}

namespace {

// The last step of every user-file write: a temporary file that was written
// whole and flushed takes the user's name; otherwise it goes, and the old
// file stays as it was.
bool ReplaceWithTemporary(bool written, const std::string& tmp, const std::string& host)
{
    // rename replaces host in one step on POSIX, so readers see the old file or the new one, never
    // a half-written one; after a failed write or rename the temporary is unlinked.
    const bool ok = written && rename(tmp.c_str(), host.c_str()) == 0;
    if (!ok)
        unlink(tmp.c_str());
    platDirCache_NoteChange();
    return ok;
}

} // namespace

bool platFile_WriteAtomic(const char* path, const void* data, size_t size)
{
    std::string host = platFile_Resolve(path);
    if (host.empty() || !platFile_MakeParentDirs(host.c_str()))
        return false;
    // The temporary sits in the same folder as the target with ".tmp" added, so the rename stays
    // within one file system.
    std::string tmp = host + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    bool ok = true;
    // Loops until every byte is out: short writes continue where they stopped, EINTR retries, and
    // an error or a zero-byte write gives up.
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= (size_t)n;
    }
    // fsync before the rename so the data is on disk before the name points at it; close is still
    // called after a failure, and its own failure also fails the write.
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    return ReplaceWithTemporary(ok, tmp, host);
}

bool platFile_CommitAtomic(const char* temp, const char* path, bool written)
{
    const std::string tmp = platFile_Resolve(temp);
    const std::string host = platFile_Resolve(path);
    if (tmp.empty())
        return false;
    // The temporary is reopened only to fsync it, the caller having closed its stream; when
    // written is false or path resolves empty nothing is opened, ok stays false and the temporary
    // is removed.
    int fd = written && !host.empty() ? open(tmp.c_str(), O_RDONLY) : -1;
    bool ok = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0)
        ok = close(fd) == 0 && ok;
    return ReplaceWithTemporary(ok, tmp, host);
}

bool platFile_Rename(const char* from, const char* to)
{
    std::string src = platFile_Resolve(from);
    std::string dst = platFile_Resolve(to);
    if (src.empty() || dst.empty())
        return false;
    // Unlike the atomic writers, a failed rename leaves the source in place.
    const bool ok = rename(src.c_str(), dst.c_str()) == 0;
    platDirCache_NoteChange();
    return ok;
}

bool platFile_ReadAll(const char* path, std::string& out)
{
    platFileHandle h = platFile_Open(path, "rb");
    if (!h)
        return false;
    // Cleared only after the open succeeds, so a file that cannot be opened leaves out as it was;
    // binary mode keeps the bytes unchanged.
    out.clear();
    char buf[8192];
    size_t n;
    while ((n = platFile_Read(h, buf, sizeof buf)) > 0)
        out.append(buf, n);
    platFile_Close(h);
    return true;
}

