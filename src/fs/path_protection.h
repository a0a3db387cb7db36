// Who may take the product's place through the path to it. Whoever may delete or rename a level
// between the drive's root and the install folder (DELETE on it, FILE_DELETE_CHILD on the level
// above it), or change who may, can move the folder away with the product in it and put another
// in its place: their own qb.exe, or someone else's folder for a removal to sweep. A removal
// takes a folder whole only when no one else may; an elevated install leaves no one else able to,
// or refuses. Every change of access made here is kept with what it replaced, so that a run that
// does not succeed puts it back.
#pragma once
#include <windows.h>

#include "fs/held_folder.h"

// True when no one but Administrators, SYSTEM, TrustedInstaller and this process's user owns the
// held folder or a level above it, or may delete, rename or replace any of them: read through
// the handles that hold them, up to the drive's own root (for a drive letter that stands for a
// folder, the levels above that folder too).
bool OnlyTrustedMayReplacePath(const HeldFolder& held);

// The descriptors a run changed, each with the handle it changed it through and what it was.
struct AccessChanges {
    static const int kMost = 2 * static_cast<int>(kMostFolderLevels);  // a mapped root's levels too
    HANDLE objects[kMost];
    PSECURITY_DESCRIPTOR before[kMost];
    SECURITY_INFORMATION what[kMost];  // what of it was changed
    int count;
};

// For an elevated install, before anything is made: every level below the root that lets others
// delete, rename or replace it or what it holds (the folder itself aside, when it is there) loses
// exactly those rights for them, checked by reading it back. False, with every change put back,
// when that can't be done: when the root lets others replace what it holds, when such a level is
// owned by someone else, lies in a known place, or won't take the change.
bool ProtectPathAbove(const HeldFolder& held, AccessChanges& changes);

// Gives the held folder, found there, what a folder the install makes has (this process's
// default owner, the install folder's protected DACL), keeping what it had in changes. False,
// with nothing changed, when that can't be done.
bool TakeOverHeldFolder(const HeldFolder& held, AccessChanges& changes);

// Puts back every change from the one at `from` on, the last first, and lets go of them.
void PutAccessBack(AccessChanges& changes, int from = 0);
// Keeps every change, and lets go of them.
void KeepAccessChanges(AccessChanges& changes);
