// What lies in a held folder: looked at, listed and deleted through handles that are checked
// to lie directly in it; and the folder itself removed.
#include "fs/held_folder.h"

#include <stdlib.h>

#include "base/path_text.h"
#include "fs/code_page.h"
#include "fs/system_call.h"

namespace {

const DWORD kBatchSize = 16384;  // bytes of entries listed at a time
const DWORD kVolumeLabelAttribute = 0x8;
const DWORD kNotPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                        kVolumeLabelAttribute | FILE_ATTRIBUTE_REPARSE_POINT;

// The file's final path, cut before its last separator, names the held folder.
bool LiesDirectlyIn(HANDLE file, const HeldFolder& held) {
    FileIdentity parent;
    return FinalFolderOf(file, &parent) && SameIdentity(parent, held.identity);
}

// The held folder's own final path, without a trailing separator, as the system tells it for
// the folder's held handle: the folder itself, whatever the text it was judged by (a level
// that Windows trims, another case, a short name, a mapped drive). False when the system
// can't tell it, or when the folder is not held.
bool HeldFolderPath(const HeldFolder& held, WidePath& path) {
    if (!held.exists || held.count == 0) return false;
    DWORD n = FinalPathQuery(held.levels[held.count - 1], path.text, kMaxWide, FILE_NAME_NORMALIZED);
    if (n == 0 || n >= kMaxWide) return false;
    if (path.text[n - 1] == L'\\') path.text[--n] = 0;  // a drive's root ("\\?\C:\")
    path.length = static_cast<int>(n);
    return true;
}

// The path of `name` (n characters) directly in the folder whose final path is `folder`.
bool PathIn(const WidePath& folder, const wchar_t* name, int n, WidePath& path) {
    path = folder;
    return Append(path, L"\\", 1) && Append(path, name, n);
}

// Opens name (n characters) in the folder whose final path is `folder`, by that path and the
// exact name, never following a link.
HANDLE OpenByFinalPath(const WidePath& folder, const wchar_t* name, int n, DWORD access, DWORD flags, DWORD* code,
                       DWORD share = kShareAll) {
    WidePath path;
    if (!PathIn(folder, name, n, path)) {
        *code = ERROR_FILENAME_EXCED_RANGE;
        return INVALID_HANDLE_VALUE;
    }
    return OpenSystemPath(path.text, access, flags | FILE_FLAG_OPEN_REPARSE_POINT, code, share);
}

// Opens the entry `name` (an ANSI name that addresses one entry, as IsDeletableName says)
// directly in the held folder. An entry that is not there gives ERROR_FILE_NOT_FOUND; a name
// that is no such name, or a folder whose place the system can't tell, code 0: nothing was
// asked of the system.
HANDLE OpenInHeldFolder(const HeldFolder& held, const char* name, DWORD access, DWORD flags, DWORD* code,
                        DWORD share = kShareAll) {
    WidePath path;
    *code = 0;
    if (!FinalPathInHeldFolder(held, name, path)) return INVALID_HANDLE_VALUE;
    return OpenSystemPath(path.text, access, flags | FILE_FLAG_OPEN_REPARSE_POINT, code, share);
}

// A name listed by the folder that may be opened by name and reach that entry alone: not "."
// or "..", no character a name on disk never holds, and no trailing dot or space (Windows
// trims those and would open another file, possibly a hidden one).
bool IsOpenableName(const wchar_t* name, int n) {
    if (n == 0 || (n == 1 && name[0] == L'.') || (n == 2 && name[0] == L'.' && name[1] == L'.')) return false;
    for (int i = 0; i < n; ++i) {
        wchar_t c = name[i];
        if (c < 32 || (c < 128 && NameCannotHold(static_cast<char>(c)))) return false;
    }
    return name[n - 1] != L'.' && name[n - 1] != L' ';
}

// Which of `keep` (count names) the name is, compared without case; -1 for none.
int KeptIndex(const wchar_t* name, int n, const char* const* keep, int count) {
    for (int i = 0; i < count; ++i) {
        wchar_t kept[MAX_PATH];
        int k = MultiByteToWideChar(CP_ACP, 0, keep[i], -1, kept, MAX_PATH) - 1;
        if (k == n && CompareStringOrdinal(name, n, kept, k, TRUE) == CSTR_EQUAL) return i;
    }
    return -1;
}

bool IsKept(const wchar_t* name, int n, const char* const* keep, int count) {
    return KeptIndex(name, n, keep, count) >= 0;
}

// Deletes the listed entry `name` of the held folder, whose final path is folder[0,
// length), when it is still the entry listed (identity `entry`); false when it is there and
// stays.
bool DeleteListedEntry(ErrorState& error, const HeldFolder& held, const WidePath& folder, const wchar_t* name, int n,
                       const FileIdentity& entry) {
    DWORD code = 0;
    HANDLE file = OpenByFinalPath(folder, name, n, DELETE | FILE_READ_ATTRIBUTES, 0, &code);
    if (file == INVALID_HANDLE_VALUE) {
        if (code == ERROR_FILE_NOT_FOUND) return true;
        RecordSystemError(error, code);
        return false;
    }
    bool deleted = true;
    // The handle must be the entry that was listed, still a plain file, directly in the folder.
    if (Shows(file, 0, kNotPlain, &entry) && LiesDirectlyIn(file, held)) deleted = MarkForDeletion(error, file);
    CloseHandle(file);
    return deleted;
}

}  // namespace

namespace {

// The file `name` of the held folder, opened for deletion as the deletes below open it (with
// the right to change its attributes where the system grants it: this Wine grants it on no
// read-only file, and changes attributes through a handle opened without it), sharing `share`,
// checked to be a file (no folder, no link) lying directly in the folder. *outcome says why
// when it can't be had: kAbsent, kRefused, or kStayed with the error recorded.
HANDLE OpenForDeletion(ErrorState& error, const HeldFolder& held, const char* name, DWORD share,
                       DeleteOutcome* outcome) {
    DWORD code = 0;
    HANDLE file = OpenInHeldFolder(held, name, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, 0, &code, share);
    if (file == INVALID_HANDLE_VALUE && code == ERROR_ACCESS_DENIED)
        file = OpenInHeldFolder(held, name, DELETE | FILE_READ_ATTRIBUTES, 0, &code, share);
    if (file == INVALID_HANDLE_VALUE) {
        *outcome = code == 0 ? kRefused : code == ERROR_FILE_NOT_FOUND ? kAbsent : kStayed;
        if (*outcome == kStayed) RecordSystemError(error, code);
        return INVALID_HANDLE_VALUE;
    }
    if (!IsFileInHeldFolder(file, held)) {
        CloseHandle(file);
        *outcome = kRefused;
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

}  // namespace

DeleteOutcome DeleteInHeldFolder(ErrorState& error, const HeldFolder& held, const char* name,
                                 bool clearAttributes, DWORD staysIf) {
    DeleteOutcome outcome = kDeleted;
    HANDLE file = OpenForDeletion(error, held, name, kShareAll, &outcome);
    if (file == INVALID_HANDLE_VALUE) return outcome;
    outcome = Shows(file, 0, staysIf) ? DeleteHeldFile(error, file, clearAttributes) : kRefused;
    CloseFileHandle(file);
    return outcome;
}

bool DeleteAllNamed(ErrorState& error, const HeldFolder& held, const char* const* names, int count) {
    HANDLE files[kMostNamedAtOnce];
    int holding = 0;
    bool all = count <= kMostNamedAtOnce;
    for (int i = 0; i < count && all; ++i) {
        DeleteOutcome outcome = kDeleted;
        HANDLE file = OpenForDeletion(error, held, names[i], 0, &outcome);
        if (file != INVALID_HANDLE_VALUE) files[holding++] = file;
        else all = outcome == kAbsent;
    }
    for (int i = 0; i < holding; ++i) {
        if (all && DeleteHeldFile(error, files[i], true) != kDeleted) all = false;
        CloseFileHandle(files[i]);
    }
    return all;
}

HANDLE HoldFileForDeletion(const HeldFolder& held, const char* name) {
    ErrorState ignored = {};
    DeleteOutcome outcome = kDeleted;
    return OpenForDeletion(ignored, held, name, 0, &outcome);
}

DeleteOutcome DeleteHeldFile(ErrorState& error, HANDLE file, bool clearAttributes) {
    HandleLook look;
    if (!LookAt(file, &look)) return kStayed;
    // Attributes belong to the file, not to this name: a file that has another name elsewhere
    // keeps its read-only attribute, and stays.
    const DWORD attributes = look.attributes;
    bool cleared = clearAttributes && (attributes & FILE_ATTRIBUTE_READONLY) && look.names == 1 &&
                   SetHandleAttributes(error, file, attributes & ~FILE_ATTRIBUTE_READONLY);
    bool marked = MarkForDeletion(error, file);
    if (!marked && cleared) SetHandleAttributes(error, file, attributes);
    return marked ? kDeleted : kStayed;
}

bool IdentityInHeldFolder(const HeldFolder& held, const char* name, FileIdentity* identity) {
    DWORD code = 0;
    HANDLE file = OpenInHeldFolder(held, name, FILE_READ_ATTRIBUTES, 0, &code);
    if (file == INVALID_HANDLE_VALUE) return false;
    HandleLook look;
    const bool found = IsFileInHeldFolder(file, held, &look);
    if (found) *identity = look.identity;
    CloseHandle(file);
    return found;
}

bool IsLeftInHeldFolder(const HeldFolder& held, const char* name) {
    if (!held.exists) return false;  // no folder is there, so nothing is in it
    DWORD code = 0;
    HANDLE entry = OpenInHeldFolder(held, name, FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS, &code);
    if (entry == INVALID_HANDLE_VALUE) return code != ERROR_FILE_NOT_FOUND;
    HandleLook look;
    const bool left = !LookAt(entry, &look) || !(look.attributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(entry);
    return left;
}

namespace {

// The entries of the folder open on a handle, listed a batch at a time.
struct Listing {
    HANDLE listed;
    char* batch;
    FILE_ID_BOTH_DIR_INFO* entry;     // the last one given
    FILE_INFO_BY_HANDLE_CLASS asking;  // from the start, then on
    bool toTheEnd;                     // listed to the end: the batches ran out, with no failure
};

Listing StartListing(HANDLE listed) {
    return {listed, static_cast<char*>(malloc(kBatchSize)), nullptr, FileIdBothDirectoryRestartInfo, false};
}

// The next entry; null once there is none (the end, or a failure, recorded in error).
const FILE_ID_BOTH_DIR_INFO* NextEntry(ErrorState& error, Listing& list) {
    if (list.entry && list.entry->NextEntryOffset != 0) {
        list.entry = reinterpret_cast<FILE_ID_BOTH_DIR_INFO*>(reinterpret_cast<char*>(list.entry) +
                                                             list.entry->NextEntryOffset);
        return list.entry;
    }
    BOOL got = FALSE;
    DWORD code = ERROR_NOT_ENOUGH_MEMORY;
    if (list.batch)
        code = SystemCall([&] { got = GetFileInformationByHandleEx(list.listed, list.asking, list.batch, kBatchSize); });
    list.asking = FileIdBothDirectoryInfo;
    if (!got) {
        list.toTheEnd = code == ERROR_NO_MORE_FILES;
        if (!list.toTheEnd) RecordSystemError(error, code);
        list.entry = nullptr;
        return nullptr;
    }
    list.entry = reinterpret_cast<FILE_ID_BOTH_DIR_INFO*>(list.batch);
    return list.entry;
}

// True when the folder was listed to the end.
bool EndListing(Listing& list) {
    free(list.batch);
    return list.toTheEnd;
}

bool IsDotsEntry(const wchar_t* name, int n) {
    return (n == 1 && name[0] == L'.') || (n == 2 && name[0] == L'.' && name[1] == L'.');
}

}  // namespace

void DeleteEveryPlainFile(ErrorState& error, const HeldFolder& held, const char* const* keep, int count) {
    WidePath folder;
    if (!HeldFolderPath(held, folder)) return;
    Listing list = StartListing(held.levels[held.count - 1]);
    while (const FILE_ID_BOTH_DIR_INFO* entry = NextEntry(error, list)) {
        int n = static_cast<int>(entry->FileNameLength / sizeof(wchar_t));
        FileIdentity identity = {held.identity.volume, static_cast<DWORD>(entry->FileId.HighPart),
                                 static_cast<DWORD>(entry->FileId.LowPart)};
        // The first file that stays ends the sweep.
        if (!(entry->FileAttributes & kNotPlain) && IsOpenableName(entry->FileName, n) &&
            !IsKept(entry->FileName, n, keep, count) &&
            !DeleteListedEntry(error, held, folder, entry->FileName, n, identity))
            break;
    }
    EndListing(list);
}

NamedFiles LookForFilesNamed(const HeldFolder& held, const char* const* names, int count,
                             bool (*alsoNamed)(const wchar_t* name, int n)) {
    NamedFiles found = {false, false};
    // Listed through a handle of its own: a listing through one handle may be read once only.
    HANDLE listed = OpenHeldFolder(held, FILE_LIST_DIRECTORY);
    WidePath folder;
    if (listed == INVALID_HANDLE_VALUE || !HeldFolderPath(held, folder)) {
        if (listed != INVALID_HANDLE_VALUE) CloseHandle(listed);
        return found;
    }
    ErrorState ignored = {};
    // Each name once: a folder that tells case apart (a case-sensitive folder, a share of one)
    // may hold two files whose names Windows takes for one, and a copy replaces only one of them.
    unsigned long seen = 0;
    bool only = true;
    Listing list = StartListing(listed);
    while (const FILE_ID_BOTH_DIR_INFO* entry = NextEntry(ignored, list)) {
        int n = static_cast<int>(entry->FileNameLength / sizeof(wchar_t));
        if (IsDotsEntry(entry->FileName, n)) continue;
        const int i = KeptIndex(entry->FileName, n, names, count);
        const bool aFile = !(entry->FileAttributes & kFolderOrLink);
        if (aFile && (i >= 0 || (alsoNamed && alsoNamed(entry->FileName, n)))) found.any = true;
        if (only && (i < 0 || i >= 32 || (seen & (1ul << i)) || !aFile)) only = false;
        if (!only) continue;
        seen |= 1ul << i;
        // Opened by its own name, as itself: a file of one name that lies here.
        DWORD code = 0;
        HANDLE file = OpenByFinalPath(folder, entry->FileName, n, FILE_READ_ATTRIBUTES, 0, &code);
        HandleLook look;
        only = file != INVALID_HANDLE_VALUE && IsFileInHeldFolder(file, held, &look) && look.names == 1;
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
    found.only = EndListing(list) && only;
    CloseHandle(listed);
    return found;
}

bool HoldsOnlyFilesNamed(const HeldFolder& held, const char* const* names, int count) {
    return LookForFilesNamed(held, names, count).only;
}

void RemoveHeldFolder(ErrorState& error, HeldFolder& held) {
    WidePath path;
    if (!HeldFolderPath(held, path)) {
        ReleaseFolder(held);
        return;
    }
    // The folder's own level lets go of it; the levels above stay held while it goes.
    CloseHandle(held.levels[--held.count]);
    DWORD code = 0;
    HANDLE folder = OpenSystemPath(path.text, DELETE | FILE_READ_ATTRIBUTES,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, &code);
    if (folder == INVALID_HANDLE_VALUE) {
        RecordSystemError(error, code);
    } else {
        // Only the folder that was held, still a folder and no link.
        if (Shows(folder, FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_REPARSE_POINT, &held.identity))
            MarkForDeletion(error, folder);
        CloseFileHandle(folder);
    }
    ReleaseFolder(held);
}


bool FinalPathInHeldFolder(const HeldFolder& held, const char* name, WidePath& path) {
    return IsDeletableName(name, AnsiLeadBytes()) && HeldFolderPath(held, path) && Append(path, L"\\", 1) &&
           Append(path, name);
}

bool IsFileInHeldFolder(HANDLE file, const HeldFolder& held, HandleLook* look) {
    return Shows(file, 0, kFolderOrLink, nullptr, look) && LiesDirectlyIn(file, held);
}
