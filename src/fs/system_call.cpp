/*
 * Brackets each file call: the quiet error mode and a cleared last error before it, and the call's
 * own error read back after it.
 */
#include "fs/system_call.h"

void (*AfterSystemCall)();

UINT BeginSystemCall() {
    const UINT previous = SetErrorMode(kQuietErrorMode);
    SetLastError(0);
    return previous;
}

DWORD EndSystemCall(UINT previous) {
    const DWORD code = GetLastError();
    SetErrorMode(previous);
    if (AfterSystemCall) AfterSystemCall();
    return code;
}

void CloseFileHandle(HANDLE handle) {
    SystemCall([&] { CloseHandle(handle); });
}

// Code 0 becomes 51, so a failure reported without a reason still records an error.
void RecordSystemError(ErrorState& error, DWORD code) { RecordError(error, code != 0 ? MapSystemError(code) : 51); }
