#include "fs/place_file.h"

#include <windows.h>
#include <stdlib.h>

#include "fs/file_identity.h"
#include "fs/system_call.h"

namespace {

const DWORD kCopyChunk = 256 * 1024;
const DWORD kKeptAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
const int kFreshNameTries = 100;
// A fresh name: its start, this process's id in 8 hexadecimal digits and the attempt in 2, its end.
const char kFreshStart[] = "~qb";
const char kFreshEnd[] = ".new";
const int kFreshDigits = 8 + 2;

// The file services' failure, from a call that said so without saying why.
bool Fail(ErrorState& error, DWORD code) {
    RecordSystemError(error, code);
    return false;
}

// A new file under a fresh name of the held folder, made of this process's id and a number, no
// longer than the longest product name: wherever a product file fits, its copy does. Opened by
// this process alone, so that nobody else may open, rename or replace it.
HANDLE CreateFreshFile(const HeldFolder& held, DWORD* code) {
    for (int attempt = 0; attempt < kFreshNameTries; ++attempt) {
        char fresh[24];
        wsprintfA(fresh, "%s%08lX%02d%s", kFreshStart, GetCurrentProcessId(), attempt, kFreshEnd);
        WidePath path;
        if (!FinalPathInHeldFolder(held, fresh, path)) {
            *code = ERROR_PATH_NOT_FOUND;
            return INVALID_HANDLE_VALUE;
        }
        HANDLE file = CreateAtSystemPath(path.text, GENERIC_WRITE | FILE_READ_ATTRIBUTES | DELETE, code);
        if (file != INVALID_HANDLE_VALUE || (*code != ERROR_FILE_EXISTS && *code != ERROR_ALREADY_EXISTS)) return file;
    }
    return INVALID_HANDLE_VALUE;
}

bool SetDeletion(HANDLE file, BOOLEAN deleteIt) {
    FILE_DISPOSITION_INFO disposition = {deleteIt};
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Every byte of from, written to to, calling betweenChunks (when given) after each chunk.
bool CopyBytes(ErrorState& error, HANDLE from, HANDLE to, void (*betweenChunks)()) {
    char* chunk = static_cast<char*>(malloc(kCopyChunk));
    if (!chunk) return Fail(error, ERROR_NOT_ENOUGH_MEMORY);
    bool copied = true;
    for (;;) {
        DWORD got = 0, put = 0;
        BOOL read = FALSE, written = FALSE;
        DWORD code = SystemCall([&] { read = ReadFile(from, chunk, kCopyChunk, &got, nullptr); });
        if (!read) {
            copied = Fail(error, code);
            break;
        }
        if (got == 0) break;
        code = SystemCall([&] { written = WriteFile(to, chunk, got, &put, nullptr); });
        if (!written || put != got) {
            copied = Fail(error, code);
            break;
        }
        if (betweenChunks) betweenChunks();
    }
    free(chunk);
    return copied;
}

// The source's last write time and the attributes the copy keeps, through the copy's handle.
void TakeTimeAndAttributes(HANDLE source, HANDLE copy) {
    FILE_BASIC_INFO from, to = {};
    if (!GetFileInformationByHandleEx(source, FileBasicInfo, &from, sizeof from)) return;
    to.LastWriteTime = from.LastWriteTime;
    to.FileAttributes = from.FileAttributes & kKeptAttributes;
    if (to.FileAttributes == 0) to.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(copy, FileBasicInfo, &to, sizeof to);
}

}  // namespace

bool PlaceFileInHeldFolder(ErrorState& error, const HeldFolder& held, const HeldFolder& from, const char* name,
                           void (*betweenChunks)()) {
    // The source first, as a copy opens it first: a missing file is what fails (53), whether or
    // not the folder it would go to is there.
    WidePath source, target;
    if (!FinalPathInHeldFolder(from, name, source)) return Fail(error, ERROR_PATH_NOT_FOUND);
    // The file itself: a link there is opened as the link, and is no file to copy.
    DWORD code = 0;
    HANDLE in = OpenSystemPath(source.text, GENERIC_READ, FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, &code);
    if (in == INVALID_HANDLE_VALUE) return Fail(error, code);
    HandleLook look = {};
    if (!IsFileInHeldFolder(in, from, &look) || look.names != 1 || !FinalPathInHeldFolder(held, name, target)) {
        CloseHandle(in);
        // A file with another name elsewhere is no staged file, but one that is not there: it
        // may be one that only administrators may read, and it would land where every user may.
        return Fail(error, look.names > 1 ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    }
    HANDLE copy = CreateFreshFile(held, &code);
    bool placed = false;
    if (copy == INVALID_HANDLE_VALUE) {
        Fail(error, code);
    } else {
        // Marked at once: until the rename, the copy goes when its handle closes, however the
        // run ends.
        bool marked = SetDeletion(copy, TRUE);
        // A file of one name, lying directly in the folder.
        if (!IsFileInHeldFolder(copy, held, &look) || look.names != 1) {
            Fail(error, ERROR_PATH_NOT_FOUND);
        } else if (CopyBytes(error, in, copy, betweenChunks)) {
            // Unmarked only now, and renamed over the name at once.
            code = SystemCall([&] { marked = !SetDeletion(copy, FALSE); });
            if (marked) Fail(error, code);
            else if ((code = RenameToSystemPath(copy, target.text)) != 0) Fail(error, code);
            else placed = true;
        }
        if (placed) TakeTimeAndAttributes(in, copy);
        else if (!marked) SetDeletion(copy, TRUE);
        CloseHandle(copy);
    }
    CloseHandle(in);
    return placed;
}

bool IsFreshCopyName(const wchar_t* name, int n) {
    const int start = sizeof kFreshStart - 1, end = sizeof kFreshEnd - 1;
    if (n != start + kFreshDigits + end) return false;
    for (int i = 0; i < n; ++i) {
        const wchar_t c = name[i];
        const bool fits = i < start        ? c == static_cast<wchar_t>(kFreshStart[i])
                          : i >= n - end   ? c == static_cast<wchar_t>(kFreshEnd[i - (n - end)])
                                           : (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F');
        if (!fits) return false;
    }
    return true;
}
