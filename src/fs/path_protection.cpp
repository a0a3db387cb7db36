#include "fs/path_protection.h"

#include "fs/known_folders.h"
#include "fs/protection.h"

namespace {

// Level `level` of the held folder lies in a known place, or can't be compared with them.
bool LiesInKnownPlace(const HeldFolder& held, int level) {
    DynString text;
    return !HeldLevelText(held, level, text) || IsKnownFolder(text, held, level);
}

void Keep(AccessChanges& changes, HANDLE object, PSECURITY_DESCRIPTOR before, SECURITY_INFORMATION what) {
    changes.objects[changes.count] = object;
    changes.before[changes.count] = before;
    changes.what[changes.count] = what;
    ++changes.count;
}

// Takes `rights` from everyone else on held level `level`, a level of someone trusted that
// lies in no known place, and reads it back through the held handle.
bool ProtectLevel(const HeldFolder& held, int level, ACCESS_MASK rights, AccessChanges& changes) {
    DWORD buffer[32];
    PSID user = ProcessUserSid(buffer);
    HANDLE changing = OpenHeldLevel(held, level, READ_CONTROL | WRITE_DAC);
    PSECURITY_DESCRIPTOR before = changing != INVALID_HANDLE_VALUE ? DescriptorOf(changing) : nullptr;
    PSECURITY_DESCRIPTOR wanted = nullptr;
    bool changed = false;
    if (before && IsTrustedOwner(before, user) && !LiesInKnownPlace(held, level)) {
        wanted = WithoutOthersRights(before, user, rights);
        changed = wanted && SecurityChange(changing, DACL_SECURITY_INFORMATION, wanted);
    }
    LocalFree(wanted);
    if (changed) {
        Keep(changes, changing, before, DACL_SECURITY_INFORMATION);
    } else {
        LocalFree(before);
        if (changing != INVALID_HANDLE_VALUE) CloseHandle(changing);
    }
    return changed && !OthersRightsOn(held.levels[level], rights);
}

}  // namespace

namespace {

// The path's levels from its drive's own root down to the held folder: a drive letter that
// stands for a folder has that folder's levels above it, which can be renamed as any other.
struct PathLevels {
    HeldFolder above;  // held while the levels are looked at: while this lives
    const HeldFolder* held[2 * kMostFolderLevels];
    int level[2 * kMostFolderLevels];
    int count;
};

bool HoldPathLevels(const HeldFolder& held, PathLevels& path) {
    path.count = 0;
    if (HoldPathAboveRoot(held, path.above) != kHeld) return false;
    // The root as a folder on its own drive is the last level above it.
    for (int i = 0; i + 1 < path.above.count; ++i) {
        path.held[path.count] = &path.above;
        path.level[path.count++] = i;
    }
    for (int i = 0; i < held.count; ++i) {
        path.held[path.count] = &held;
        path.level[path.count++] = i;
    }
    return path.count > 0;
}

HANDLE LevelHandle(const PathLevels& path, int i) { return path.held[i]->levels[path.level[i]]; }

bool OnlyTrustedMayReplace(const PathLevels& path) {
    for (int i = 0; i < path.count; ++i) {
        // The root can't be renamed; every level below it can, and every level above another
        // holds that one.
        ACCESS_MASK rights = (i > 0 ? kReplaceRights : 0) | (i < path.count - 1 ? kReplaceEntriesRights : 0);
        if (OthersRightsOn(LevelHandle(path, i), rights)) return false;
    }
    return path.count > 0;
}

}  // namespace

bool OnlyTrustedMayReplacePath(const HeldFolder& held) {
    PathLevels path;
    return HoldPathLevels(held, path) && OnlyTrustedMayReplace(path);
}

bool ProtectPathAbove(const HeldFolder& held, AccessChanges& changes) {
    PathLevels path;
    bool protectedPath = HoldPathLevels(held, path);
    // The levels above the folder: every one but the folder itself, when it is there.
    const int above = held.exists ? path.count - 1 : path.count;
    // The root can't be changed: the product is installed below it only when no one else may
    // take what it holds.
    if (protectedPath && above > 0 && OthersRightsOn(LevelHandle(path, 0), kReplaceEntriesRights)) protectedPath = false;
    const int from = changes.count;
    for (int i = 1; i < above && protectedPath; ++i) {
        const ACCESS_MASK rights = kReplaceRights | kReplaceEntriesRights;
        if (OthersRightsOn(LevelHandle(path, i), rights) && !ProtectLevel(*path.held[i], path.level[i], rights, changes))
            protectedPath = false;
    }
    if (!protectedPath) PutAccessBack(changes, from);
    return protectedPath;
}

bool TakeOverHeldFolder(const HeldFolder& held, AccessChanges& changes) {
    HANDLE changing = OpenHeldFolder(held, READ_CONTROL | WRITE_DAC | WRITE_OWNER);
    PSECURITY_DESCRIPTOR before = changing != INVALID_HANDLE_VALUE ? DescriptorOf(changing) : nullptr;
    if (!before) {
        if (changing != INVALID_HANDLE_VALUE) CloseHandle(changing);
        return false;
    }
    const int from = changes.count;
    Keep(changes, changing, before, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION);
    if (ProtectFolderFoundThere(changing)) return true;
    PutAccessBack(changes, from);
    return false;
}

void KeepAccessChanges(AccessChanges& changes) {
    for (int i = 0; i < changes.count; ++i) {
        CloseHandle(changes.objects[i]);
        LocalFree(changes.before[i]);
    }
    changes.count = 0;
}

void PutAccessBack(AccessChanges& changes, int from) {
    while (changes.count > from) {
        --changes.count;
        PutDescriptorBack(changes.objects[changes.count], changes.before[changes.count], changes.what[changes.count]);
        CloseHandle(changes.objects[changes.count]);
        LocalFree(changes.before[changes.count]);
    }
}
