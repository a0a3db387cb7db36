/*
 * Judges and changes who may act on a file object. Administrators, SYSTEM, TrustedInstaller and
 * this process's user count as trusted; everyone else counts as others. OthersRights reads an
 * owner and DACL and reports which of the asked rights others could hold. WithoutOthersRights
 * builds a protected DACL that drops exactly those rights. ApplyProtection and
 * ProtectFolderFoundThere write the fixed DACLs, and PutDescriptorBack restores a saved
 * descriptor. Every elevation check, descriptor read and descriptor write goes through the three
 * function variables below, and descriptors handed back are freed by the caller with LocalFree.
 */
#include "fs/protection.h"

#include <aclapi.h>
#include <sddl.h>

namespace {

// Administrators and SYSTEM full control; Users read and execute, in the folder and in
// everything made in it; nothing inherited from the folder above.
const char* const kFolderProtection = "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";
// Administrators and SYSTEM full control; Users read.
const char* const kRecordProtection = "D:P(A;;FA;;;BA)(A;;FA;;;SY)(A;;FR;;;BU)";

// NT SERVICE\TrustedInstaller: S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464.
const DWORD kTrustedInstallerSubAuthorities[] = {80, 956008885, 3418522649u, 1831038044, 1853292631,
                                                 2271478464u};
// Taken from the array's length, so it is 6; a SID with any other count fails before any
// sub-authority is compared.
const BYTE kSubAuthorityCount = sizeof kTrustedInstallerSubAuthorities / sizeof(DWORD);

// The count is checked before the loop, so GetSidSubAuthority is never asked for an index the SID
// does not have.
bool IsTrustedInstaller(PSID sid) {
    const SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    const SID_IDENTIFIER_AUTHORITY* authority = GetSidIdentifierAuthority(sid);
    if (!authority || *GetSidSubAuthorityCount(sid) != kSubAuthorityCount) return false;
    // The identifier authority is six bytes, compared one by one with the NT authority.
    for (int i = 0; i < 6; ++i)
        if (authority->Value[i] != nt.Value[i]) return false;
    for (BYTE i = 0; i < kSubAuthorityCount; ++i)
        if (*GetSidSubAuthority(sid, i) != kTrustedInstallerSubAuthorities[i]) return false;
    return true;
}

// Generic rights as the file rights they stand for.
ACCESS_MASK FileRights(ACCESS_MASK mask) {
    // An entry granting GENERIC_ALL comes out as FILE_ALL_ACCESS, so DELETE and FILE_DELETE_CHILD
    // show in it and count against the rights asked about; the generic bits themselves are
    // cleared.
    GENERIC_MAPPING files = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    MapGenericMask(&mask, &files);
    return mask;
}

// An invalid SID is never trusted, so an allow entry with one counts as someone else's. With no
// user (ProcessUserSid failed), only the three fixed principals are trusted.
bool IsTrustedSid(PSID sid, PSID user) {
    if (!IsValidSid(sid)) return false;
    return IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinLocalSystemSid) ||
           IsTrustedInstaller(sid) || (user && EqualSid(sid, user));
}

// Both conditions must hold: membership of Administrators in the effective token and an elevated
// token; any call that fails answers false.
bool TokenIsElevatedAdministrator() {
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof administrators;
    BOOL member = FALSE;
    if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size) ||
        !CheckTokenMembership(nullptr, administrators, &member) || !member)
        return false;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    TOKEN_ELEVATION elevation = {};
    DWORD got = 0;
    BOOL read = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &got);
    CloseHandle(token);
    return read && elevation.TokenIsElevated != 0;
}

}  // namespace

// The SID is copied into the caller's 128 bytes, enough for SECURITY_MAX_SID_SIZE, so the result
// is valid only while that buffer lives. Null when the token can't be opened, read or copied.
PSID ProcessUserSid(DWORD (&buffer)[32]) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
    // GetTokenInformation puts the SID right after the TOKEN_USER in this same buffer, so it must
    // be copied out before the buffer goes.
    BYTE tokenUser[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD got = 0;
    BOOL read = GetTokenInformation(token, TokenUser, tokenUser, sizeof tokenUser, &got);
    CloseHandle(token);
    if (!read) return nullptr;
    PSID sid = reinterpret_cast<TOKEN_USER*>(tokenUser)->User.Sid;
    if (!CopySid(sizeof buffer, buffer, sid)) return nullptr;
    return buffer;
}

// Each elevation check, descriptor read and descriptor change here uses these variables, so
// whatever they are set to is what every caller gets.
bool (*ElevationQuery)() = TokenIsElevatedAdministrator;
decltype(&GetSecurityInfo) SecurityInfoQuery = GetSecurityInfo;
decltype(&SetKernelObjectSecurity) SecurityChange = SetKernelObjectSecurity;

bool RunsElevated() { return ElevationQuery(); }

// The descriptor is allocated by the conversion and freed by the caller with LocalFree; null when
// the text can't be converted.
PSECURITY_DESCRIPTOR NewProtection(ProtectedObject object) {
    const char* text = object == kProtectedFolder ? kFolderProtection : kRecordProtection;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(text, SDDL_REVISION_1, &descriptor, nullptr))
        return nullptr;
    return descriptor;
}

// Null both when not elevated and when conversion fails, so null alone doesn't tell the two apart.
PSECURITY_DESCRIPTOR ProtectionForCreation(ProtectedObject object) {
    return RunsElevated() ? NewProtection(object) : nullptr;
}

// Only the DACL is copied, into a new absolute descriptor marked protected so nothing is inherited
// from the folder above; the owner is untouched. The caller keeps and frees `protection`.
bool ApplyProtection(HANDLE object, PSECURITY_DESCRIPTOR protection) {
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    SECURITY_DESCRIPTOR wanted;
    // Through the low-level call, as every change of access: a file passes nothing on.
    return protection && GetSecurityDescriptorDacl(protection, &present, &dacl, &defaulted) && present && dacl &&
           InitializeSecurityDescriptor(&wanted, SECURITY_DESCRIPTOR_REVISION) &&
           SetSecurityDescriptorDacl(&wanted, TRUE, dacl, FALSE) &&
           SetSecurityDescriptorControl(&wanted, SE_DACL_PROTECTED, SE_DACL_PROTECTED) &&
           SecurityChange(object, DACL_SECURITY_INFORMATION, &wanted);
}

// The descriptor written points into `protection` and `owner`, so protection is freed only after
// SecurityChange. The owner is the token's default owner, the one a new object would get.
bool ProtectFolderFoundThere(HANDLE folder) {
    PSECURITY_DESCRIPTOR protection = NewProtection(kProtectedFolder);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    HANDLE token = nullptr;
    // Sized for TOKEN_OWNER plus the largest SID, which the token places after it in this buffer.
    BYTE owner[sizeof(TOKEN_OWNER) + SECURITY_MAX_SID_SIZE];
    DWORD got = 0;
    SECURITY_DESCRIPTOR wanted;
    // Set through the low-level call: the higher-level ones pass inheritable entries on to
    // everything already inside, files that are not the product's among them.
    bool taken = protection && GetSecurityDescriptorDacl(protection, &present, &dacl, &defaulted) && present && dacl &&
                 OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
                 GetTokenInformation(token, TokenOwner, owner, sizeof owner, &got) &&
                 InitializeSecurityDescriptor(&wanted, SECURITY_DESCRIPTOR_REVISION) &&
                 SetSecurityDescriptorOwner(&wanted, reinterpret_cast<TOKEN_OWNER*>(owner)->Owner, FALSE) &&
                 SetSecurityDescriptorDacl(&wanted, TRUE, dacl, FALSE) &&
                 SetSecurityDescriptorControl(&wanted, SE_DACL_PROTECTED, SE_DACL_PROTECTED) &&
                 SecurityChange(folder, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &wanted);
    if (token) CloseHandle(token);
    LocalFree(protection);
    // True only when the change was made and reading it back finds no one else holding
    // kChangeRights.
    return taken && !OthersRightsOn(folder, kChangeRights);
}

// A null or invalid descriptor, or one with no owner, is never trusted.
bool IsTrustedOwner(PSECURITY_DESCRIPTOR descriptor, PSID user) {
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    return descriptor && IsValidSecurityDescriptor(descriptor) &&
           GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) && owner && IsTrustedSid(owner, user);
}

// An untrusted owner yields all the asked rights, since an owner may rewrite the DACL whatever it
// says. Otherwise the result is the union of the asked rights granted by untrusted allow entries
// that apply here. With DELETE|FILE_DELETE_CHILD asked and Users allowed GENERIC_ALL, both come
// back.
ACCESS_MASK OthersRights(PSECURITY_DESCRIPTOR descriptor, PSID user, ACCESS_MASK rights) {
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    // No DACL, or a NULL one, lets everyone do everything.
    if (!IsTrustedOwner(descriptor, user) || !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) ||
        !present || !dacl)
        return rights;
    ACCESS_MASK held = 0;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACE_HEADER* entry = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&entry))) return rights;
        if (entry->AceFlags & INHERIT_ONLY_ACE) continue;  // only for what is made inside
        switch (entry->AceType) {
        case ACCESS_DENIED_ACE_TYPE:
        case ACCESS_DENIED_CALLBACK_ACE_TYPE:
            // Skipping denials can only make the result larger, never hide a right.
            continue;  // a denial never lets anyone in
        case ACCESS_ALLOWED_ACE_TYPE:
        case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: {
            // Both kinds lay out mask and SID alike.
            ACCESS_ALLOWED_ACE* allowed = reinterpret_cast<ACCESS_ALLOWED_ACE*>(entry);
            if (!IsTrustedSid(&allowed->SidStart, user)) held |= FileRights(allowed->Mask) & rights;
            continue;
        }
        default:
            return rights;  // an entry of a kind the rule does not read
        }
    }
    return held;
}

// A null or invalid handle, or a descriptor that can't be read (null, so an untrusted owner),
// yields all the asked rights.
ACCESS_MASK OthersRightsOn(HANDLE object, ACCESS_MASK rights) {
    if (object == INVALID_HANDLE_VALUE || !object) return rights;
    DWORD buffer[32];
    PSID user = ProcessUserSid(buffer);
    PSECURITY_DESCRIPTOR descriptor = DescriptorOf(object);
    const ACCESS_MASK held = OthersRights(descriptor, user, rights);
    LocalFree(descriptor);
    return held;
}

// Untrusted allow entries that apply here and grant any asked right are split in two: one applying
// here with the rest of its rights (left out when nothing remains), and one inherit-only with the
// original mask, so what is made inside inherits as before. Users allowed FILE_ALL_ACCESS with
// OICI become FILE_ALL_ACCESS minus the asked rights, plus an OICI inherit-only entry. Any entry
// other than a plain allow or deny gives null.
PSECURITY_DESCRIPTOR WithoutOthersRights(PSECURITY_DESCRIPTOR descriptor, PSID user, ACCESS_MASK rights) {
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    if (!descriptor || !IsValidSecurityDescriptor(descriptor) ||
        !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present || !dacl)
        return nullptr;
    // An entry becomes at most two: what it gives here, and what it passes on.
    const DWORD size = sizeof(ACL) + 2 * dacl->AclSize;
    // An ACL header plus twice the old size covers every entry turned into two of the same size.
    PACL rewritten = static_cast<PACL>(LocalAlloc(LPTR, size));
    bool made = rewritten && InitializeAcl(rewritten, size, ACL_REVISION);
    for (DWORD i = 0; made && i < dacl->AceCount; ++i) {
        ACE_HEADER* entry = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&entry)) ||
            (entry->AceType != ACCESS_ALLOWED_ACE_TYPE && entry->AceType != ACCESS_DENIED_ACE_TYPE)) {
            made = false;
            break;
        }
        ACCESS_ALLOWED_ACE* allowed = reinterpret_cast<ACCESS_ALLOWED_ACE*>(entry);
        PSID sid = &allowed->SidStart;
        // INHERITED_ACE is dropped: each entry is written as explicit into a DACL that is marked
        // protected.
        const BYTE flags = entry->AceFlags & VALID_INHERIT_FLAGS & ~INHERITED_ACE;
        const BYTE passedOn = flags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE | NO_PROPAGATE_INHERIT_ACE);
        const ACCESS_MASK here = FileRights(allowed->Mask);
        if (entry->AceType == ACCESS_ALLOWED_ACE_TYPE && !(flags & INHERIT_ONLY_ACE) && (here & rights) &&
            !IsTrustedSid(sid, user)) {
            if (here & ~rights) made = AddAccessAllowedAceEx(rewritten, ACL_REVISION, 0, here & ~rights, sid);
            if (made && (passedOn & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)))
                made = AddAccessAllowedAceEx(rewritten, ACL_REVISION, passedOn | INHERIT_ONLY_ACE, allowed->Mask, sid);
        } else {
            made = entry->AceType == ACCESS_ALLOWED_ACE_TYPE
                       ? AddAccessAllowedAceEx(rewritten, ACL_REVISION, flags, allowed->Mask, sid)
                       : AddAccessDeniedAceEx(rewritten, ACL_REVISION, flags, allowed->Mask, sid);
        }
    }
    SECURITY_DESCRIPTOR wanted;
    DWORD length = 0;
    PSECURITY_DESCRIPTOR result = nullptr;
    // The sizing call must fail with ERROR_INSUFFICIENT_BUFFER to give the length. A self-relative
    // copy is needed because `wanted` points at `rewritten`, freed below.
    if (made && InitializeSecurityDescriptor(&wanted, SECURITY_DESCRIPTOR_REVISION) &&
        SetSecurityDescriptorDacl(&wanted, TRUE, rewritten, FALSE) &&
        SetSecurityDescriptorControl(&wanted, SE_DACL_PROTECTED, SE_DACL_PROTECTED) &&
        !MakeSelfRelativeSD(&wanted, nullptr, &length) && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        result = LocalAlloc(LPTR, length);
        if (result && !MakeSelfRelativeSD(&wanted, result, &length)) {
            LocalFree(result);
            result = nullptr;
        }
    }
    LocalFree(rewritten);
    return result;
}

// Owner and DACL only, allocated by the call and freed by the caller with LocalFree; null on
// failure.
PSECURITY_DESCRIPTOR DescriptorOf(HANDLE object) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (SecurityInfoQuery(object, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                          nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return nullptr;
    return descriptor;
}

// Null saved descriptor is false. The restore privilege is tried only when an owner was to be set
// and the plain change failed with ERROR_INVALID_OWNER.
bool PutDescriptorBack(HANDLE object, PSECURITY_DESCRIPTOR saved, SECURITY_INFORMATION what) {
    if (!saved) return false;
    if (SecurityChange(object, what, saved)) return true;
    // An owner that is neither this user nor a group of its token takes the right to restore.
    if (!(what & OWNER_SECURITY_INFORMATION) || GetLastError() != ERROR_INVALID_OWNER) return false;
    HANDLE token = nullptr;
    TOKEN_PRIVILEGES restore = {1, {{{0, 0}, SE_PRIVILEGE_ENABLED}}};
    bool put = false;
    // AdjustTokenPrivileges can succeed without granting the privilege, reporting that through
    // GetLastError, so ERROR_SUCCESS is checked too.
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token) &&
        LookupPrivilegeValueA(nullptr, SE_RESTORE_NAME, &restore.Privileges[0].Luid) &&
        AdjustTokenPrivileges(token, FALSE, &restore, 0, nullptr, nullptr) && GetLastError() == ERROR_SUCCESS) {
        put = SecurityChange(object, what, saved);
        // Disabled again whatever the retry gave, so the privilege is enabled only around that one
        // change.
        restore.Privileges[0].Attributes = 0;
        AdjustTokenPrivileges(token, FALSE, &restore, 0, nullptr, nullptr);
    }
    if (token) CloseHandle(token);
    return put;
}
