// How the program calls Windows about files and folders: with the system's own error boxes
// off, and with a last-error value that belongs to the call.
#pragma once
#include <windows.h>

#include "fs/error_state.h"

// No "insert a disk" box for a drive without media, no box for a file that cannot be opened.
const UINT kQuietErrorMode = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;

// Called after every call about files, when set: a test build stops the program there, as a
// power cut would, to show that every step leaves a state a later run can finish. Null in the
// program itself.
extern void (*AfterSystemCall)();

// The two halves of SystemCall, out of line: the quiet error mode and a cleared last-error
// value before the call; after it, the last-error value read at once, and the error mode put
// back.
UINT BeginSystemCall();
DWORD EndSystemCall(UINT previous);

// Runs call() in the quiet error mode with a cleared last-error value, and returns the
// last-error value read right after it.
template <typename Call>
DWORD SystemCall(Call call) {
    const UINT previous = BeginSystemCall();
    call();
    return EndSystemCall(previous);
}

// Closes a handle on a file or folder as a call about files: a delete marked through the
// handle lands here.
void CloseFileHandle(HANDLE handle);

// Records the error number of a Windows error code; a call that reported failure without
// saying why (code 0) still counts as a failure.
void RecordSystemError(ErrorState& error, DWORD code);
