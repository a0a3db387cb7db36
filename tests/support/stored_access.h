// Access lists as Windows keeps them, for tests that run the program's code in this process:
// this Wine keeps a file's DACL as its Linux mode, so a folder that lets others delete it but
// not write to it, or a drive's root as Windows protects it, can't be made on its disk. While a
// StoredAccess lives, the program reads and changes the descriptors of the folders set here
// (known by their identity, however they are reached) in this store instead; every other object
// is the system's.
#pragma once
#include <string>

class StoredAccess {
public:
    StoredAccess();
    ~StoredAccess();
    // The folder's owner and DACL, as SDDL ("O:BAD:(A;;FA;;;SY)"); false when it isn't there.
    bool Set(const std::string& folder, const std::string& sddl);
    // Owner and DACL as stored now; "" for a folder not set.
    std::string Get(const std::string& folder) const;
    // The SDDL as the system writes it for the same owner and DACL, to compare with Get.
    static std::string Normal(const std::string& sddl);
    // Every change is refused (access denied), as for a folder the process may not change.
    bool refuseChanges = false;
};

// While it lives, the program is told the final path of anything on `drive` ("x:"), a drive
// letter mapped onto `folder` ("c:\zarvo\shared"), as Windows tells it for a substituted
// drive: by the folder's own path ("\\?\C:\zarvo\shared\..."), where this Wine names the drive.
class SubstitutedDrive {
public:
    SubstitutedDrive(const std::string& drive, const std::string& folder);
    ~SubstitutedDrive();
};
