/*
 * Keeps owner and DACL strings for chosen folders in a process-wide map keyed by volume serial and
 * file index. While a StoredAccess lives, it swaps the program's SecurityInfoQuery and
 * SecurityChange pointers for versions that read and change those strings, and passes every other
 * handle to the saved system functions. SubstitutedDrive swaps FinalPathQuery in the same way and
 * rewrites final paths on one drive into paths under one folder. Each destructor puts back the
 * pointers its constructor saved. The map, gCurrent and the saved pointers are single globals, so
 * two objects of one class should not live at the same time.
 */
#include "support/stored_access.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <map>

#include "fs/file_identity.h"
#include "fs/protection.h"

namespace {

// Folders by identity (volume, index): a folder reached by any spelling or drive is itself.
struct Identity {
    DWORD volume, high, low;
    bool operator<(const Identity& o) const {
        // Compares volume, then high, then low, which gives std::map the strict order it needs.
        return volume != o.volume ? volume < o.volume : high != o.high ? high < o.high : low < o.low;
    }
};
std::map<Identity, std::string> gStore;
StoredAccess* gCurrent = nullptr;

// The key comes from the open handle, not its path, so any spelling or drive that reaches the
// folder finds the same entry; false when the system can't tell.
bool KeyOfHandle(HANDLE object, Identity& key) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(object, &info)) return false;
    key = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

bool KeyOfFolder(const std::string& folder, Identity& key) {
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileA open a folder; full sharing keeps the
    // open from failing while the program holds the folder.
    HANDLE h = CreateFileA(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool known = KeyOfHandle(h, key);
    CloseHandle(h);
    return known;
}

// The functions that were installed before the swap; unstored objects go to them, and the
// destructors restore them.
decltype(&GetSecurityInfo) gSystemQuery;
decltype(&SetKernelObjectSecurity) gSystemChange;

DWORD WINAPI StoredQuery(HANDLE object, SE_OBJECT_TYPE type, SECURITY_INFORMATION what, PSID* owner, PSID* group,
                         PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor) {
    Identity key;
    auto found = KeyOfHandle(object, key) ? gStore.find(key) : gStore.end();
    // Owner and DACL are returned as pointers into the descriptor parsed from the stored text, and
    // group and SACL as none.
    if (found == gStore.end()) return gSystemQuery(object, type, what, owner, group, dacl, sacl, descriptor);
    PSECURITY_DESCRIPTOR made = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(found->second.c_str(), SDDL_REVISION_1, &made, nullptr))
        return GetLastError();
    BOOL present = FALSE, defaulted = FALSE;
    if (owner) GetSecurityDescriptorOwner(made, owner, &defaulted);
    if (group) *group = nullptr;
    if (dacl) GetSecurityDescriptorDacl(made, &present, dacl, &defaulted);
    if (sacl) *sacl = nullptr;
    if (descriptor) *descriptor = made;
    return ERROR_SUCCESS;
}

BOOL WINAPI StoredChange(HANDLE object, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR given) {
    Identity key;
    auto found = KeyOfHandle(object, key) ? gStore.find(key) : gStore.end();
    if (found == gStore.end()) return gSystemChange(object, what, given);
    // gCurrent is set for as long as this hook is installed, so it is not null here.
    if (gCurrent->refuseChanges) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    PSECURITY_DESCRIPTOR stored = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(found->second.c_str(), SDDL_REVISION_1, &stored, nullptr))
        return FALSE;
    // The stored descriptor with what the change names taken from the one given.
    SECURITY_DESCRIPTOR result;
    InitializeSecurityDescriptor(&result, SECURITY_DESCRIPTOR_REVISION);
    // For example, a change naming only DACL_SECURITY_INFORMATION keeps the stored owner and takes
    // the DACL from `given`.
    PSECURITY_DESCRIPTOR ownerFrom = (what & OWNER_SECURITY_INFORMATION) ? given : stored;
    PSECURITY_DESCRIPTOR daclFrom = (what & DACL_SECURITY_INFORMATION) ? given : stored;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    BOOL present = FALSE, defaulted = FALSE;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorOwner(ownerFrom, &owner, &defaulted);
    GetSecurityDescriptorDacl(daclFrom, &present, &dacl, &defaulted);
    GetSecurityDescriptorControl(daclFrom, &control, &revision);
    SetSecurityDescriptorOwner(&result, owner, FALSE);
    SetSecurityDescriptorDacl(&result, present, dacl, FALSE);
    // Only the protected and auto-inherited bits are copied, from whichever descriptor gave the
    // DACL.
    SetSecurityDescriptorControl(&result, SE_DACL_PROTECTED | SE_DACL_AUTO_INHERITED,
                                 control & (SE_DACL_PROTECTED | SE_DACL_AUTO_INHERITED));
    char* text = nullptr;
    BOOL converted = ConvertSecurityDescriptorToStringSecurityDescriptorA(
        &result, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, nullptr);
    // When conversion fails, the stored text is left as it was and FALSE is returned.
    if (converted) found->second = text;
    LocalFree(text);
    LocalFree(stored);
    return converted;
}

}  // namespace

// Clears entries left from before, then saves the current pointers before installing the stored
// versions.
StoredAccess::StoredAccess() {
    gStore.clear();
    gCurrent = this;
    gSystemQuery = SecurityInfoQuery;
    gSystemChange = SecurityChange;
    SecurityInfoQuery = StoredQuery;
    SecurityChange = StoredChange;
}

StoredAccess::~StoredAccess() {
    SecurityInfoQuery = gSystemQuery;
    SecurityChange = gSystemChange;
    gStore.clear();
    gCurrent = nullptr;
}

// False when the folder can't be opened. Set again on the same folder replaces its entry.
bool StoredAccess::Set(const std::string& folder, const std::string& sddl) {
    Identity key;
    if (!KeyOfFolder(folder, key)) return false;
    gStore[key] = sddl;
    return true;
}

std::string StoredAccess::Get(const std::string& folder) const {
    Identity key;
    auto found = KeyOfFolder(folder, key) ? gStore.find(key) : gStore.end();
    return found == gStore.end() ? "" : found->second;
}

// Parsing and writing back the text gives two spellings of the same owner and DACL one text; "?"
// when the SDDL doesn't parse.
std::string StoredAccess::Normal(const std::string& sddl) {
    PSECURITY_DESCRIPTOR made = nullptr;
    char* text = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &made, nullptr)) return "?";
    ConvertSecurityDescriptorToStringSecurityDescriptorA(made, SDDL_REVISION_1,
                                                         OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text,
                                                         nullptr);
    std::string normal = text ? text : "?";
    LocalFree(text);
    LocalFree(made);
    return normal;
}

namespace {

std::wstring gDrivePrefix, gFolderPrefix;
decltype(FinalPathQuery) gSystemFinalPath;

std::wstring Wide(const std::string& text) {
    wchar_t wide[MAX_PATH];
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide, MAX_PATH);
    // n counts the terminating null, hence n - 1; text that doesn't fit in MAX_PATH gives 0 and an
    // empty string.
    return n > 0 ? std::wstring(wide, n - 1) : std::wstring();
}

DWORD WINAPI FinalPathAsOnWindows(HANDLE file, LPWSTR path, DWORD size, DWORD flags) {
    wchar_t told[4096];
    // When the query fails or needs more than 4096 characters, the caller's own buffer gets the
    // system's answer unchanged.
    DWORD n = gSystemFinalPath(file, told, 4096, flags);
    if (n == 0 || n >= 4096) return gSystemFinalPath(file, path, size, flags);
    std::wstring text(told, n);
    // Case is ignored. With "x:" on "c:\zarvo\shared", "\\?\X:\a.txt" becomes
    // "\\?\c:\zarvo\shared\a.txt", and "\\?\X:\" becomes "\\?\c:\zarvo\shared\" with its final
    // backslash dropped.
    if (CompareStringOrdinal(text.c_str(), static_cast<int>(std::min(text.size(), gDrivePrefix.size())),
                             gDrivePrefix.c_str(), static_cast<int>(gDrivePrefix.size()), TRUE) == CSTR_EQUAL) {
        text = gFolderPrefix + text.substr(gDrivePrefix.size());
        if (text.size() > 4 && text.back() == L'\\' && text[text.size() - 2] != L':') text.pop_back();
    }
    // Like GetFinalPathNameByHandle, too small a buffer gets the needed size counting the null;
    // success returns the length without it.
    if (text.size() + 1 > size) return static_cast<DWORD>(text.size() + 1);
    lstrcpyW(path, text.c_str());
    return static_cast<DWORD>(text.size());
}

}  // namespace

SubstitutedDrive::SubstitutedDrive(const std::string& drive, const std::string& folder) {
    gDrivePrefix = L"\\\\?\\" + Wide(drive);
    gFolderPrefix = L"\\\\?\\" + Wide(folder);
    gSystemFinalPath = FinalPathQuery;
    FinalPathQuery = FinalPathAsOnWindows;
}

SubstitutedDrive::~SubstitutedDrive() { FinalPathQuery = gSystemFinalPath; }
