/*
 * Gives tests running under Wine file tools for the sandbox: reading, writing, listing and
 * removing files, reading and setting DACLs, planting canaries and staging the product. It also
 * makes the links, locks and drive mappings that Wine's own calls cannot. Those are done by a
 * shell script written to the temporary folder and started as a host program. No process handle
 * comes back, so each caller polls through WaitFor, for up to kPatienceMs, for the effect: a
 * reparse point, a marker file or a change in reachability. Failures are reported through gtest
 * assertions; an ASSERT in a void helper returns from it at once.
 */
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <string.h>

#include <algorithm>
#include <cstdlib>
#include <deque>

void EnterSandboxDrive() {
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, current);
    // OR-ing 0x20 lowercases an ASCII letter, so 'Z' (0x5A) becomes 'z' (0x7A) and both cases are
    // caught.
    if ((current[0] | 0x20) == 'z') {
        fprintf(stderr, "refusing to run with the host's / (z:) as the current drive\n");
        abort();
    }
}

bool FileExists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ReadFileBytes(const std::string& path, bool* exists) {
    // Write sharing lets a file that another process still holds open for writing be read.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (exists) *exists = h != INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE) return "";
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got) bytes.append(buffer, got);
    CloseHandle(h);
    return bytes;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    // Attributes are cleared first, so that CREATE_ALWAYS can replace an existing read-only or
    // hidden file.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << "cannot write " << path << " error " << GetLastError();
    DWORD put = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(h);
}

void MakeFolders(const std::string& path) {
    // Starting at 3 skips the root "c:\". For "c:\zarvo\temp" this creates "c:\zarvo" (i = 8) and
    // then the whole path (i = size). Folders that already exist make CreateDirectoryA fail, and
    // its result is ignored.
    for (size_t i = 3; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '\\') CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        std::string n = found.cFileName;
        if (n != "." && n != "..") names.push_back(n);
    } while (FindNextFileA(h, &found));
    FindClose(h);
    // Sorted, so results don't depend on the order the file system enumerates in.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// By UTF-16 names: a name outside the ANSI code page has no ANSI name to delete it by.
void RemoveTreeW(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return;
    // Cleared so that read-only entries can be deleted.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    // A link (reparse point) goes without its target.
    if ((a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW found;
        HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &found);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                std::wstring n = found.cFileName;
                // Depth first: a folder's contents go before RemoveDirectoryW removes the emptied
                // folder.
                if (n != L"." && n != L"..") RemoveTreeW(path + L"\\" + n);
            } while (FindNextFileW(h, &found));
            FindClose(h);
        }
        RemoveDirectoryW(path.c_str());
    } else if (a & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryW(path.c_str());
    } else {
        DeleteFileW(path.c_str());
    }
}

}  // namespace

void RemoveTree(const std::string& path) {
    wchar_t wide[MAX_PATH * 2];
    // A path that can't be converted (longer than the buffer, for one) is left alone.
    if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH * 2) > 0) RemoveTreeW(wide);
}

std::string DaclText(const std::string& path) {
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder, and READ_CONTROL is enough to read
    // its DACL.
    HANDLE h = CreateFileA(path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "?";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    char* text = nullptr;
    if (GetSecurityInfo(h, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr,
                        &descriptor) == ERROR_SUCCESS)
        ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                             &text, nullptr);
    CloseHandle(h);
    std::string dacl = text ? text : "?";
    // LocalFree accepts the null left when a step failed.
    LocalFree(text);
    LocalFree(descriptor);
    return dacl;
}

void SetDaclText(const std::string& path, const std::string& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &descriptor,
                                                                     nullptr))
        << sddl;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    // dacl points into descriptor, so descriptor is freed only after SetSecurityInfo has used it.
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    HANDLE h = CreateFileA(path.c_str(), READ_CONTROL | WRITE_DAC, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << path;
    if (h != INVALID_HANDLE_VALUE) {
        EXPECT_EQ(SetSecurityInfo(h, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl, nullptr),
                  static_cast<DWORD>(ERROR_SUCCESS))
            << path;
        CloseHandle(h);
    }
    LocalFree(descriptor);
}

namespace {

// Whether only the owner, Administrators and SYSTEM are given `rights` (generic rights counted as
// what they stand for), by entries for the object itself, or, unless hereOnly, for what is made
// inside too.
bool OnlyOwnerAndAdministratorsGiven(const std::string& path, ACCESS_MASK rights, bool hereOnly) {
    HANDLE h = CreateFileA(path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    DWORD read = GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                 nullptr, &dacl, nullptr, &descriptor);
    CloseHandle(h);
    GENERIC_MAPPING files = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    // A missing owner, or a null DACL, fails the check; an empty DACL gives nobody anything and
    // passes.
    bool only = read == ERROR_SUCCESS && owner && dacl;
    for (DWORD i = 0; only && i < dacl->AceCount; ++i) {
        ACE_HEADER* entry = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&entry))) only = false;
        else if (entry->AceType != ACCESS_ALLOWED_ACE_TYPE) only = entry->AceType == ACCESS_DENIED_ACE_TYPE;
        else {
            ACCESS_ALLOWED_ACE* allowed = reinterpret_cast<ACCESS_ALLOWED_ACE*>(entry);
            PSID sid = &allowed->SidStart;
            ACCESS_MASK given = allowed->Mask;
            // Generic bits become the file rights they stand for, so an entry with GENERIC_WRITE
            // is caught by a check for FILE_WRITE_DATA.
            MapGenericMask(&given, &files);
            // An allow entry passes when it is inherit-only and hereOnly holds, when it grants
            // none of `rights`, or when its SID is the owner, Administrators or SYSTEM. The loop
            // stops at the first entry that fails.
            only = (hereOnly && (entry->AceFlags & INHERIT_ONLY_ACE)) || !(given & rights) || EqualSid(sid, owner) ||
                   IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinLocalSystemSid);
        }
    }
    // owner and dacl point into descriptor, which is freed only once the loop has finished with
    // them.
    LocalFree(descriptor);
    return only;
}

}  // namespace

bool OnlyOwnerAndAdministratorsMayChange(const std::string& path) {
    return OnlyOwnerAndAdministratorsGiven(path, FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                                                     FILE_WRITE_ATTRIBUTES | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                                                     WRITE_OWNER, false);
}

bool OnlyOwnerAndAdministratorsMay(const std::string& path, ACCESS_MASK rights) {
    return OnlyOwnerAndAdministratorsGiven(path, rights, true);
}

void CanarySet::Plant(const std::string& path, DWORD attributes) {
    std::string bytes = "canary " + path + "\r\n";
    MakeFolders(path.substr(0, path.rfind('\\')));
    WriteFileBytes(path, bytes);
    // When this fails, the ASSERT returns before the canary is recorded.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), attributes)) << path;
    // As the system reports them back (an archive bit, say).
    files.push_back({path, bytes, GetFileAttributesA(path.c_str())});
}

void CanarySet::ExpectIntact() const {
    for (const Canary& c : files) {
        bool exists = false;
        EXPECT_EQ(ReadFileBytes(c.path, &exists), c.bytes) << c.path;
        EXPECT_TRUE(exists) << c.path;
        // Compared with the attributes read back at planting, not the ones asked for.
        EXPECT_EQ(GetFileAttributesA(c.path.c_str()), c.attributes) << c.path;
    }
}

const char* const kProductFiles[5] = {"qb.exe", "QBmanual100.PDF", "QBmanual100.doc",
                                      "QBmanual100.txt", "QBinstaller100.exe"};

std::string SampleBytes(const std::string& name) {
    std::string bytes = "sample " + name + "\r\n";
    // Appends 64 bytes of name.size() * 7 + i, so names of different lengths get different tails:
    // "qb.exe" (6 characters) gets 42 through 105.
    for (int i = 0; i < 64; ++i) bytes += static_cast<char>(name.size() * 7 + i);
    return bytes;
}

const char* ProgramCopy(const char* name) {
    // The folder is read from the environment once; later changes to QB_PROGRAMS are not seen.
    static std::deque<std::string> paths;  // a deque: what was returned stays where it is
    static char folder[MAX_PATH];
    if (!folder[0]) {
        DWORD n = GetEnvironmentVariableA("QB_PROGRAMS", folder, MAX_PATH);
        // A result of MAX_PATH or more is the size the value would need, so an overlong value also
        // falls back.
        if (n == 0 || n >= MAX_PATH) lstrcpyA(folder, "P:\\bin");
    }
    const std::string path = std::string(folder) + "\\" + name;
    // The same name always returns the same pointer, so repeated uses of the macros add no
    // entries.
    for (const std::string& known : paths)
        if (known == path) return known.c_str();
    paths.push_back(path);
    return paths.back().c_str();
}

void StageProduct(const std::string& folder) {
    MakeFolders(folder);
    // Only the first four names get sample bytes; the fifth is the real installer, copied below.
    for (int i = 0; i < 4; ++i) WriteFileBytes(folder + "\\" + kProductFiles[i], SampleBytes(kProductFiles[i]));
    std::string target = folder + "\\QBinstaller100.exe";
    // Clears a read-only copy left by an earlier run, so that CopyFileA (FALSE: overwrite) can
    // replace it.
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(CopyFileA(QB_PRODUCT_EXE, target.c_str(), FALSE))
        << "cannot copy " << QB_PRODUCT_EXE << " error " << GetLastError();
}

void ResetSandbox() {
    RemoveTree("c:\\zarvo");
    RemoveTree("c:\\quorbelregistry.dat");
}

namespace {

std::string WithSeparator(const std::string& folder) {
    // An empty folder stays empty; "c:\zarvo" becomes "c:\zarvo\" and "c:\" is left as it is.
    return folder.empty() || folder.back() == '\\' ? folder : folder + "\\";
}

// Starts the host tool with `command`, its current folder `folder`; true when it started.
// Wine gives no handle of a host program's process (the callers wait for its effect), and
// leaves a stray value where the thread's handle would be: closing it would close some other
// handle of this process.
bool HostTool(const std::string& folder, const std::string& command) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string tool = std::string(temp) + "qb-folder-link.exe";
    const std::string script =
        "#!/bin/sh\n"
        "case \"$1\" in\n"
        "  make) exec ln -s -- \"$2\" \"$3\" ;;\n"
        "  filelink) ln -s -- \"$2\" \"$3\" && exec touch -- \"$3.made\" ;;\n"
        "  unlink) if [ -L \"$2\" ]; then rm -f -- \"$2\"; fi; exec touch -- \"$2.gone\" ;;\n"
        "  remove) [ -L \"$2\" ] && exec rm -f -- \"$2\" ;;\n"
        "  twin) cp -- \"$2\" \"$3\" && exec touch -- \"$3.made\" ;;\n"
        "  lock) exec chmod 000 -- \"$2\" ;;\n"
        "  unlock) exec chmod 755 -- \"$2\" ;;\n"
        "esac\n"
        "case \"$1 $2\" in\n"
        "  'drive '[d-y]:) exec ln -sfn -- \"$PWD\" \"$WINEPREFIX/dosdevices/$2\" ;;\n"
        "  'undrive '[d-y]:) exec rm -f -- \"$WINEPREFIX/dosdevices/$2\" ;;\n"
        "esac\n"
        "exit 2\n";
    // Written once: Wine keeps a started file open for a while.
    if (ReadFileBytes(tool) != script) WriteFileBytes(tool, script);
    // The first word stands for the program's own name, so the script sees the command word as $1
    // and its arguments from $2.
    std::string commandLine = "qb-folder-link " + command;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // CreateProcessA may write into the command line, so it gets the string's own buffer.
    BOOL started = CreateProcessA(tool.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                  WithSeparator(folder).c_str(), &startup, &process);
    if (process.hProcess) {
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    return started != 0;
}

// Waits for done() to come true.
template <typename Done>
bool WaitFor(Done done) {
    // Polls every 20 ms, up to 4500 times for 90000 ms.
    for (int waited = 0; waited < kPatienceMs; waited += 20) {
        if (done()) return true;
        Sleep(20);
    }
    // One last check after the final sleep, so an effect that arrives during it still counts.
    return done();
}

}  // namespace

bool IsReparsePoint(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

void MakeFolderLink(const std::string& parent, const std::string& name, const std::string& target) {
    ASSERT_TRUE(HostTool(parent, "make " + target + " " + name));
    std::string link = WithSeparator(parent) + name;
    // Wine shows a host directory symlink as a reparse point, so that attribute marks the link as
    // made.
    ASSERT_TRUE(WaitFor([&] { return IsReparsePoint(link); })) << link << " is no reparse point";
}

void MakeFileLink(const std::string& parent, const std::string& name, const std::string& target) {
    ASSERT_TRUE(HostTool(parent, "filelink " + target + " " + name));
    // A link whose target is missing is not seen at all: the tool says when it is done.
    std::string made = WithSeparator(parent) + name + ".made";
    ASSERT_TRUE(WaitFor([&] { return GetFileAttributesA(made.c_str()) != INVALID_FILE_ATTRIBUTES; }))
        << WithSeparator(parent) + name << " was not made";
    // The marker is removed so the folder holds only the link.
    DeleteFileA(made.c_str());
}

void MakeCaseTwin(const std::string& parent, const std::string& name, const std::string& twin) {
    ASSERT_TRUE(HostTool(parent, "twin " + name + " " + twin));
    std::string made = WithSeparator(parent) + twin + ".made";
    ASSERT_TRUE(WaitFor([&] { return GetFileAttributesA(made.c_str()) != INVALID_FILE_ATTRIBUTES; }))
        << WithSeparator(parent) + twin << " was not made";
    // The marker is removed so the folder holds only the two twins.
    DeleteFileA(made.c_str());
}

bool IsFileLink(const std::string& parent, const std::string& name) {
    std::string path = WithSeparator(parent) + name;
    HANDLE h = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    char final[MAX_PATH * 2] = {}, full[MAX_PATH * 2] = {};
    // The final path resolves a link to its target. It comes back with a "\\?\" prefix, which is
    // stripped before the comparison.
    DWORD n = GetFinalPathNameByHandleA(h, final, sizeof final, FILE_NAME_NORMALIZED);
    CloseHandle(h);
    GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    const char* plain = n > 4 && strncmp(final, "\\\\?\\", 4) == 0 ? final + 4 : final;
    // A final path that differs from the full path of the name, ignoring case, means the name
    // leads elsewhere. A final path that can't be read (n == 0) counts as no link.
    return n > 0 && lstrcmpiA(plain, full) != 0;
}

void RemoveFileLink(const std::string& parent, const std::string& name) {
    // A plain file stays; a link whose target is missing can't be seen, so the tool looks.
    std::string link = WithSeparator(parent) + name;
    // A name that can't be seen may be a link with a missing target, so it falls through to the
    // tool too.
    if (GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES && !IsFileLink(parent, name)) return;
    // The script touches the ".gone" marker whether or not it found a link, so the wait ends
    // either way.
    HostTool(parent, "unlink " + name);
    std::string gone = link + ".gone";
    WaitFor([&] { return GetFileAttributesA(gone.c_str()) != INVALID_FILE_ATTRIBUTES; });
    DeleteFileA(gone.c_str());
}

void RemoveFolderLink(const std::string& parent, const std::string& name) {
    std::string link = WithSeparator(parent) + name;
    if (!IsReparsePoint(link)) return;
    HostTool(parent, "remove " + name);
    // The wait's result is ignored; a link still there shows up in the test's own checks.
    WaitFor([&] { return !IsReparsePoint(link); });
}

namespace {

// Whether the entry can be entered (a folder) or read (a file).
bool CanReach(const std::string& path, bool folder) {
    // Probes a name inside the folder. A missing probe gives an error other than access denied, so
    // the folder still counts as reachable.
    if (folder)
        return GetFileAttributesA((path + "\\probe").c_str()) != INVALID_FILE_ATTRIBUTES ||
               GetLastError() != ERROR_ACCESS_DENIED;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    // Only access denied counts as unreachable; any other failure to open counts as reachable.
    if (h == INVALID_HANDLE_VALUE) return GetLastError() != ERROR_ACCESS_DENIED;
    CloseHandle(h);
    return true;
}

void Lock(const std::string& parent, const std::string& name, bool locked, bool folder) {
    std::string path = WithSeparator(parent) + name;
    ASSERT_TRUE(HostTool(parent, std::string(locked ? "lock " : "unlock ") + name));
    // Done once reachability is the opposite of locked: reachable after an unlock, unreachable
    // after a lock.
    bool changed = WaitFor([&] { return CanReach(path, folder) != locked; });
    EXPECT_TRUE(changed) << path << (locked ? " can still be reached" : " still can't be reached");
}

}  // namespace

void LockFolder(const std::string& parent, const std::string& name, bool locked) { Lock(parent, name, locked, true); }
void LockFile(const std::string& parent, const std::string& name, bool locked) { Lock(parent, name, locked, false); }

void MapDrive(const std::string& drive, const std::string& folder) {
    // Started in folder, the script maps the drive onto its $PWD, which is that folder.
    ASSERT_TRUE(HostTool(folder, "drive " + drive)) << drive << " onto " << folder;
    // The drive counts as mapped once its root shows as a folder.
    ASSERT_TRUE(WaitFor([&] { return FolderExists(drive + "\\"); })) << drive << " is not there";
}

void UnmapDrive(const std::string& drive) {
    // The script needs no particular folder to unmap a drive, so it starts in c:\.
    HostTool("c:\\", "undrive " + drive);
    WaitFor([&] { return !FolderExists(drive + "\\"); });
}
