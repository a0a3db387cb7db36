// Files in the sandbox's drives (c: is the prefix's own, t: a second mapped drive, p: the
// build tree), seen from a test running under Wine.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// How long a test waits for what is expected to happen before it gives up: long, since in the
// emulated machine a Wine process starts and works many times slower than here. It bounds
// only a failing wait; a passing one returns as soon as the thing happens.
const int kPatienceMs = 90000;

// Makes c:\ the current folder, so that "\zarvo\temp\" resolves inside the sandbox; a test
// that finds itself on z: (the host's /) stops at once.
void EnterSandboxDrive();

// The wide text of an ANSI one, in the process's code page.
std::wstring Wide(const std::string& ansi);

bool FileExists(const std::string& path);    // a file, not a folder
bool FolderExists(const std::string& path);
// The file's bytes; "" and *exists = false when it cannot be read.
std::string ReadFileBytes(const std::string& path, bool* exists = nullptr);
void WriteFileBytes(const std::string& path, const std::string& bytes);
void MakeFolders(const std::string& path);   // with every missing parent
void RemoveTree(const std::string& path);    // a file or a folder, read-only entries too
std::vector<std::string> FolderEntries(const std::string& folder);  // names, sorted, no . and ..

// Permissions. This Wine keeps a file's or folder's DACL as its Linux mode, and reports it
// back from that mode: SYSTEM and the owner (this user, or Anonymous Logon for another
// Linux user's file) from the owner's bits, Everyone from the others' bits.
// The DACL as reported, in SDDL, read through a handle on the file or folder; "?" when it
// can't be read.
std::string DaclText(const std::string& path);
// Gives the file or folder the DACL of an SDDL text, through a handle ("D:(A;;FA;;;WD)":
// everyone may change it).
void SetDaclText(const std::string& path, const std::string& sddl);

// Read in memory, through a handle: the file or folder has an owner and a DACL, and every
// entry that lets anyone change it (its data or entries, attributes, name, DACL or owner) is for
// its owner, Administrators or SYSTEM.
bool OnlyOwnerAndAdministratorsMayChange(const std::string& path);
// The same for `rights` alone, on the file or folder itself (generic rights count as what they
// stand for; what an entry passes on to what is made inside does not).
bool OnlyOwnerAndAdministratorsMay(const std::string& path, ACCESS_MASK rights);

// Files that must come through a run unchanged, byte for byte and attribute for attribute.
struct CanarySet {
    struct Canary {
        std::string path, bytes;
        DWORD attributes;
    };
    std::vector<Canary> files;
    // Writes a file of its own bytes at path (its folder made) with those attributes.
    void Plant(const std::string& path, DWORD attributes = FILE_ATTRIBUTE_NORMAL);
    void ExpectIntact() const;
};

// The programs the tests start or copy, each entry's own: the runner (scripts/wine-entry.sh) copies
// the build's programs into a folder of the entry's and names it in the variable QB_PROGRAMS, so
// that nothing another entry left running holds them. Without the variable, the build's bin\.
const char* ProgramCopy(const char* name);
#define QB_PRODUCT_EXE ProgramCopy("QBinstaller100.exe")
#define QB_TEST_BUILD_EXE ProgramCopy("QBinstaller100_test_build.exe")
#define QB_SIGNED_EXE ProgramCopy("QBinstaller100-signed.exe")

// The five product files, in table order, and the staging folder's contents.
extern const char* const kProductFiles[5];
const char* const kStaging = "c:\\zarvo\\temp";
// The install's copies under their fresh names in the default install folder, as a file pattern
// (a literal, so that a step of a stopped run can be written "made:" QB_FRESH_COPIES).
#define QB_FRESH_COPIES "c:\\zarvo\\quorbel\\~qb*.new"
// The built installer and four small sample files with distinct bytes in `folder`.
void StageProduct(const std::string& folder = kStaging);
std::string SampleBytes(const std::string& name);  // the bytes StageProduct writes for name

// Removes c:\zarvo and c:\quorbelregistry.dat: a clean machine.
void ResetSandbox();

// Folder links and drives. Wine shows a host directory symlink inside the sandbox as a
// reparse point (attributes 0x410), the stand-in for a junction; its own CreateSymbolicLinkA
// creates nothing, and its DefineDosDevice maps no drive that files can be reached through.
// Wine runs a file that is no Windows program as a host program, so a small shell script,
// written to the sandbox's temporary folder with an ".exe" name, makes and removes links,
// locks folders and maps drive letters, each time started in the folder it acts in and
// touching only names relative to it (and, for a drive, the prefix's own drive list).
bool IsReparsePoint(const std::string& path);
// Makes parent\name a link to parent\target (a folder); waits until Wine shows it.
void MakeFolderLink(const std::string& parent, const std::string& name, const std::string& target);
void RemoveFolderLink(const std::string& parent, const std::string& name);
// Makes parent\name a file link to target (relative to parent): Wine shows it as a plain file
// whose final path is the target's. Waits until Wine sees it.
void MakeFileLink(const std::string& parent, const std::string& name, const std::string& target);
// Copies the file parent\name to parent\twin, a name that differs from it in case alone, as a
// case-sensitive folder (or a share of one) holds two such files side by side; waits until Wine
// sees it.
void MakeCaseTwin(const std::string& parent, const std::string& name, const std::string& twin);
// True when parent\name is such a link: its final path is another file's.
bool IsFileLink(const std::string& parent, const std::string& name);
// Takes the link parent\name away (RemoveTree can't: Wine's delete of a file link deletes its
// target), when it is one; waits until Wine sees it gone.
void RemoveFileLink(const std::string& parent, const std::string& name);
// Makes parent\name a folder that can't be entered (no permissions at all), or undoes it;
// waits until Wine sees the change.
void LockFolder(const std::string& parent, const std::string& name, bool locked);
// The same for a file: nobody may read it.
void LockFile(const std::string& parent, const std::string& name, bool locked);
// Maps the drive letter ("x:", d: to y:) onto folder, as a substituted or mapped network
// drive is, and takes it away again.
void MapDrive(const std::string& drive, const std::string& folder);
void UnmapDrive(const std::string& drive);
