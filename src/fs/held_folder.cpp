// Holding a folder: its root and every level below it, open without delete sharing from the
// judgement to the last step that relies on it.
#include "fs/held_folder.h"

#include <stdlib.h>

#include "base/path_text.h"
#include "fs/code_page.h"
#include "fs/system_call.h"

namespace {

// Share modes bind only handles that may read or write data: one that may only read
// attributes would not keep the level from being renamed. The folder's descriptor is read
// through its held handle.
const DWORD kHoldAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Where each character of text begins: a lead byte and its trail byte are one character, and
// a trail byte that happens to be "\" is no separator.
size_t NextCharacter(const char* text, size_t i, size_t n) { return i + CharLength(text, i, n, AnsiLeadBytes()); }

// True when the last character of text is a separator; a folder that ends in the trail byte
// "\" of a character ("c:\ソ") does not, and needs one before a name.
bool EndsInSeparator(const DynString& text) {
    return EndsWithChar(text.data(), text.size(), '\\', AnsiLeadBytes()) ||
           EndsWithChar(text.data(), text.size(), '/', AnsiLeadBytes());
}

bool IsNotThere(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// A drive or share that is not there, or has no media in it.
bool IsRootNotThere(DWORD code) {
    return IsNotThere(code) || code == ERROR_INVALID_DRIVE || code == ERROR_NOT_READY ||
           code == ERROR_BAD_NETPATH || code == ERROR_BAD_NET_NAME;
}

HANDLE OpenLevel(const char* path, DWORD* code) {
    HANDLE h = INVALID_HANDLE_VALUE;
    // No delete sharing: while this handle is open, nobody renames or removes the level.
    *code = SystemCall([&] {
        h = CreateFileA(path, kHoldAccess, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    });
    return h;
}

}  // namespace

namespace {

// Holds the level folder[0, end) below the levels already held: kHeld when it is a folder and
// no link; kNotThere when nothing is there (or a file: nothing lies below it), with the levels
// above still held; kCannotHold, with every level released, otherwise.
HoldResult HoldLevel(HeldFolder& held, size_t end) {
    if (held.count == static_cast<int>(kMostFolderLevels)) {
        ReleaseFolder(held);
        return kCannotHold;
    }
    DynString level = held.path.Sub(0, end);
    // Looked at by name as well as through the handle: a link opened without being followed
    // does not show itself as one everywhere.
    DWORD attributes = 0;
    DWORD code = SystemCall([&] { attributes = GetFileAttributesA(level.c_str()); });
    HANDLE h = INVALID_HANDLE_VALUE;
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (IsNotThere(code)) return kNotThere;
    } else if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return kNotThere;  // nothing lies below a file
        h = OpenLevel(level.c_str(), &code);
        if (h == INVALID_HANDLE_VALUE && IsNotThere(code)) return kNotThere;
    }
    if (h == INVALID_HANDLE_VALUE) {
        ReleaseFolder(held);
        return kCannotHold;
    }
    held.levels[held.count] = h;
    HandleLook look;
    const bool folderLevel = Shows(h, FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_REPARSE_POINT, nullptr, &look);
    held.identities[held.count] = look.identity;
    ++held.count;
    if (!folderLevel) {
        ReleaseFolder(held);
        return kCannotHold;
    }
    return kHeld;
}

// Calls visit(end) for each level below the root of the held folder's text, top down, with
// where its text ends; the folder's own level ends at the text's end (before one trailing
// separator). Stops when visit says false.
template <typename Visit>
bool ForEachLevelEnd(const HeldFolder& held, size_t rootLength, Visit visit) {
    const char* text = held.path.c_str();
    size_t n = held.path.size();
    for (size_t i = rootLength + 1; i <= n; i = i < n ? NextCharacter(text, i, n) : n + 1) {
        if (i < n && !IsSeparator(text[i])) continue;
        if (i == n && EndsInSeparator(held.path)) break;  // one trailing separator
        if (!visit(i)) return false;
    }
    return true;
}

}  // namespace

HoldResult HoldFolder(const DynString& folder, HeldFolder& held) {
    const size_t rootLength = FolderRootLength(folder.data(), folder.size(), AnsiLeadBytes());
    ReleaseFolder(held);
    held.path = folder;
    held.rootLength = rootLength;
    size_t n = folder.size();
    if (rootLength == 0 || rootLength > n) return kCannotHold;

    // The root as a folder ("t:\", "\\server\share\"); it must be there to judge below it.
    DynString root = folder.Sub(0, rootLength);
    if (!EndsInSeparator(root)) root += '\\';
    DWORD code = 0;
    HANDLE h = OpenLevel(root.c_str(), &code);
    if (h == INVALID_HANDLE_VALUE) return IsRootNotThere(code) ? kRootNotThere : kCannotHold;
    // A drive's root may carry the attribute of a link when it is mapped onto one.
    HandleLook look;
    if (!Shows(h, FILE_ATTRIBUTE_DIRECTORY, 0, nullptr, &look)) {
        CloseHandle(h);
        return kCannotHold;
    }
    held.levels[held.count] = h;
    held.identities[held.count] = look.identity;
    ++held.count;

    HoldResult result = kHeld;
    ForEachLevelEnd(held, rootLength, [&](size_t end) {
        result = HoldLevel(held, end);
        return result == kHeld;
    });
    if (result != kHeld) return result;
    held.identity = held.identities[held.count - 1];
    held.exists = true;
    return kHeld;
}

HoldResult HoldPathAboveRoot(const HeldFolder& held, HeldFolder& above) {
    ReleaseFolder(above);
    if (held.count == 0) return kCannotHold;
    // The root as a path of its own drive or share ("C:\zarvo\shared", "\\server\share\folder").
    wchar_t final[kMaxWide];
    const DWORD n = PlainFinalPath(held.levels[0], final);
    DynString real;
    if (n == 0 || !ExactAnsiText(final, n, real)) return kCannotHold;
    const size_t rootLength = FolderRootLength(real.data(), real.size(), AnsiLeadBytes());
    if (rootLength == 0) return kCannotHold;
    size_t end = real.size();
    if (end > rootLength && EndsInSeparator(real)) --end;
    if (end <= rootLength) return kHeld;  // the root is its drive's or share's own
    // Once its levels are held, none of them can be renamed: the root still has the same final
    // path only when it is the folder held last.
    wchar_t again[kMaxWide];
    if (HoldFolder(real.Sub(0, end), above) != kHeld || PlainFinalPath(held.levels[0], again) != n ||
        CompareStringOrdinal(final, static_cast<int>(n), again, static_cast<int>(n), TRUE) != CSTR_EQUAL) {
        ReleaseFolder(above);
        return kCannotHold;
    }
    return kHeld;
}

bool FullPathOf(const DynString& path, DynString& full) {
    char text[MAX_PATH];
    DWORD n = 0;
    SystemCall([&] { n = GetFullPathNameA(path.c_str(), MAX_PATH, text, nullptr); });
    if (n == 0 || n >= MAX_PATH) return false;
    full = DynString(text, n);
    return full.size() == n;
}

HoldResult HoldFolderAtFullPath(const DynString& path, HeldFolder& held) {
    ReleaseFolder(held);
    DynString folder;
    if (!FullPathOf(path, folder)) return kCannotHold;
    return HoldFolder(folder, held);
}

bool HoldMadeFolder(HeldFolder& held) {
    if (held.exists) return true;
    // Every level above the folder must be held already: only the folder itself was missing.
    int levels = 1;
    size_t last = 0;
    ForEachLevelEnd(held, held.rootLength, [&](size_t end) {
        ++levels;
        last = end;
        return true;
    });
    if (levels < 2 || held.count != levels - 1 || HoldLevel(held, last) != kHeld) {
        ReleaseFolder(held);
        return false;
    }
    held.identity = held.identities[held.count - 1];
    held.exists = true;
    return true;
}

HANDLE OpenHeldFolder(const HeldFolder& held, DWORD access) {
    return held.exists ? OpenHeldLevel(held, held.count - 1, access) : INVALID_HANDLE_VALUE;
}

HANDLE OpenHeldLevel(const HeldFolder& held, int level, DWORD access) {
    if (level < 0 || level >= held.count) return INVALID_HANDLE_VALUE;
    wchar_t path[kMaxWide];
    DWORD n = FinalPathQuery(held.levels[level], path, kMaxWide, FILE_NAME_NORMALIZED);
    if (n == 0 || n >= kMaxWide) return INVALID_HANDLE_VALUE;
    DWORD code = 0;
    HANDLE opened = OpenSystemPath(path, access | FILE_READ_ATTRIBUTES,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, &code);
    // The root may carry a link's attribute, as when it was held.
    if (opened != INVALID_HANDLE_VALUE &&
        !Shows(opened, FILE_ATTRIBUTE_DIRECTORY, level > 0 ? FILE_ATTRIBUTE_REPARSE_POINT : 0, &held.identities[level])) {
        CloseHandle(opened);
        opened = INVALID_HANDLE_VALUE;
    }
    return opened;
}

bool HeldLevelText(const HeldFolder& held, int level, DynString& text) {
    if (level < 0 || level >= held.count) return false;
    if (level == 0) {
        text = held.path.Sub(0, held.rootLength);
        return true;
    }
    int found = 0;
    ForEachLevelEnd(held, held.rootLength, [&](size_t end) {
        if (++found < level) return true;
        text = held.path.Sub(0, end);
        return false;
    });
    return found == level;
}

HeldFolder::~HeldFolder() { ReleaseFolder(*this); }

void ReleaseFolder(HeldFolder& held) {
    for (int i = held.count - 1; i >= 0; --i) CloseFileHandle(held.levels[i]);
    held.count = 0;
    held.exists = false;
}

bool PathInHeldFolder(const HeldFolder& held, const char* name, DynString& path) {
    if (!held.exists || !IsDeletableName(name, AnsiLeadBytes())) return false;
    DynString folder = held.path;
    if (EndsInSeparator(folder)) folder.Truncate(folder.size() - 1);
    path = folder + "\\" + name;
    return IsExactDeletePath(path.data(), path.size(), folder.data(), folder.size(), name, AnsiLeadBytes());
}
