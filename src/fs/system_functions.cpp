#include "fs/system_functions.h"

namespace {

struct Entry {
    const char* module;
    const char* name;
    bool load;  // a DLL the program does not load at start: loaded from the system folder
};

// In the order of SystemFunctionName.
const Entry kEntries[kSystemFunctionCount] = {
    {"kernel32.dll", "SetDefaultDllDirectories", false},
    {"user32.dll", "SetProcessDPIAware", false},
    {"kernel32.dll", "Wow64DisableWow64FsRedirection", false},
    {"kernel32.dll", "Wow64RevertWow64FsRedirection", false},
    {"shell32.dll", "SHGetKnownFolderPath", true},
};

// The program runs no static constructors: both start zero.
FARPROC gFound[kSystemFunctionCount];
bool gAsked[kSystemFunctionCount];

}  // namespace

FARPROC FindSystemFunction(SystemFunctionName name) {
    if (!gAsked[name]) {
        gAsked[name] = true;
        const Entry& entry = kEntries[name];
        HMODULE module = entry.load ? LoadLibraryExA(entry.module, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)
                                    : GetModuleHandleA(entry.module);
        gFound[name] = module ? GetProcAddress(module, entry.name) : nullptr;
    }
    return gFound[name];
}
