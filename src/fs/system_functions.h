// The system functions the program takes by name: some systems lack them, and shell32 is loaded
// only when first asked for (start-up never loads it). One table of module and name; each is
// looked up once, when first asked for.
#pragma once
#include <windows.h>

enum SystemFunctionName {
    kSetDefaultDllDirectories,
    kSetProcessDPIAware,
    kWow64DisableWow64FsRedirection,
    kWow64RevertWow64FsRedirection,
    kSHGetKnownFolderPath,
    kSystemFunctionCount,
};

// The function, or null where the system has none.
FARPROC FindSystemFunction(SystemFunctionName name);

// The same with the SDK's own type, given as decltype(&Name) by the caller, which names it.
template <typename Function>
Function SystemFunction(SystemFunctionName name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(FindSystemFunction(name)));
}
