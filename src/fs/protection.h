// Who may change what the installer leaves behind. An elevated install gives the folder it
// makes and the record descriptors that let only Administrators and SYSTEM change them; a
// removal trusts a record or folder with more than the product's files only when no one
// else may change it. Enforcement is the system's own: this code only asks for it and reads it.
#pragma once
#include <windows.h>

#include <aclapi.h>

// Whether the process runs elevated: the Administrators group enabled in an elevated token.
// The process token answers; tests put their own answer in place.
extern bool (*ElevationQuery)();
bool RunsElevated();
// The user of the process token, copied into buffer; null when it can't be read.
PSID ProcessUserSid(DWORD (&buffer)[32]);

enum ProtectedObject {
    kProtectedFolder,  // the install folder: passed on to what is copied into it
    kProtectedRecord,  // the installation record
};

// A new self-relative descriptor with the object's protected DACL and no owner or group
// (the creator's default owner applies); LocalFree it. Null when it can't be built.
PSECURITY_DESCRIPTOR NewProtection(ProtectedObject object);
// The descriptor to create the object with: NewProtection when the process runs elevated,
// null (the system's default) when it does not.
PSECURITY_DESCRIPTOR ProtectionForCreation(ProtectedObject object);
// Replaces the DACL of the object open on handle (opened with WRITE_DAC) with the
// descriptor's, protected from inheritance. False when the system refuses.
bool ApplyProtection(HANDLE object, PSECURITY_DESCRIPTOR protection);

// Gives a folder that was there before the install, open on `folder` with READ_CONTROL,
// WRITE_DAC and WRITE_OWNER, what a folder the install makes has: this process's default owner
// and the install folder's protected DACL. Only the folder itself changes: nothing already
// inside it is touched. True when the system took both and the folder is trusted afterwards,
// as read back through the handle.
bool ProtectFolderFoundThere(HANDLE folder);

// How descriptors are read and changed: the system's own calls. Tests put their own in place
// to stand for a file system whose access lists this Wine can't keep (it keeps Linux modes).
extern decltype(&GetSecurityInfo) SecurityInfoQuery;
extern decltype(&SetKernelObjectSecurity) SecurityChange;

// The trust rule: which of `rights` anyone but Administrators, SYSTEM, TrustedInstaller and
// user holds on the object itself. Generic rights count as the file rights they stand for; an
// inherit-only entry gives nothing here, a denial takes nothing away from another entry. All of
// `rights` when the descriptor can't be read so: no owner, or an owner who is someone else (an
// owner may always change who may do what), no DACL or a NULL one, an entry of a kind the rule
// does not read.
ACCESS_MASK OthersRights(PSECURITY_DESCRIPTOR descriptor, PSID user, ACCESS_MASK rights);
// The same for the object open on handle (any handle with READ_CONTROL), with this process's
// own user; all of `rights` when its descriptor can't be read.
ACCESS_MASK OthersRightsOn(HANDLE object, ACCESS_MASK rights);
// True when the descriptor's owner is Administrators, SYSTEM, TrustedInstaller or user.
bool IsTrustedOwner(PSECURITY_DESCRIPTOR descriptor, PSID user);

// Every right that changes a file or folder: its data (a folder's entries), its attributes and
// extended attributes, its name or existence, its DACL or owner. Whom the rule finds none of
// these for, besides the trusted, may trust the object.
const ACCESS_MASK kChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
                                  FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER;

// What lets someone else take a folder's place on the path to the product: on the folder,
// deleting or renaming it (DELETE), or changing who may (WRITE_DAC, WRITE_OWNER); on the folder
// above it, deleting or renaming what it holds (FILE_DELETE_CHILD), or changing who may.
const ACCESS_MASK kReplaceRights = DELETE | WRITE_DAC | WRITE_OWNER;
const ACCESS_MASK kReplaceEntriesRights = FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER;

// A new self-relative descriptor (LocalFree it) holding only a DACL: the object's own, in which
// no allow entry for anyone but Administrators, SYSTEM, TrustedInstaller or user gives any of
// `rights` on the object itself any more; every other right of every entry stays, and what an
// entry passes on to what is made inside stays as it was. Protected from inheritance, with the
// inherited entries kept as its own, so that a later change above gives nothing back. Null
// when the DACL is not one the rule can read.
PSECURITY_DESCRIPTOR WithoutOthersRights(PSECURITY_DESCRIPTOR descriptor, PSID user, ACCESS_MASK rights);

// The object's descriptor as it is (owner and DACL, with the DACL's protection), to put back
// later (LocalFree it); null when it can't be read.
PSECURITY_DESCRIPTOR DescriptorOf(HANDLE object);
// Puts back what `what` names of a descriptor from DescriptorOf, through a handle with
// WRITE_DAC (and WRITE_OWNER for the owner; another user's needs the right to restore files,
// which an elevated process may take). False when the system refuses.
bool PutDescriptorBack(HANDLE object, PSECURITY_DESCRIPTOR saved, SECURITY_INFORMATION what);
