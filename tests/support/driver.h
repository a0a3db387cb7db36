// Drives QBinstaller100.exe as a separate process, as a person would: finds its windows,
// presses its buttons and keys, answers its message boxes, waits for its exit code.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "support/sandbox.h"

struct Installer {
    PROCESS_INFORMATION process = {};
    ~Installer();  // a run still going at the end of a test is ended
};

// Starts exe with the command-line tail `tail`, its current folder `folder` (a sandbox drive),
// through the wide command line, as Windows starts a program: a wide tail can hold characters
// that the program's ANSI code page has not.
bool StartInstaller(Installer& run, const std::string& tail = "",
                    const std::string& folder = "c:\\zarvo\\temp",
                    const std::string& exe = "c:\\zarvo\\temp\\QBinstaller100.exe");
bool StartInstaller(Installer& run, const std::wstring& tail, const std::string& folder = "c:\\zarvo\\temp",
                    const std::string& exe = "c:\\zarvo\\temp\\QBinstaller100.exe");

// The visible top-level window of the process with that caption; 0 after the timeout.
HWND WaitForWindow(const Installer& run, const char* caption, int timeoutMs = kPatienceMs);
std::vector<HWND> TopWindows(const Installer& run);  // visible ones

struct MessageBoxSeen {
    HWND box = 0;
    std::string caption;
    std::string text;
};
// The next message box of the process (a #32770 window with a 0xFFFF static) that is not
// `except`; box is 0 after the timeout.
MessageBoxSeen WaitForMessageBox(const Installer& run, int timeoutMs = kPatienceMs, HWND except = 0);
void AnswerMessageBox(HWND box);  // presses its OK

void PostClick(HWND dialog, int id);     // BM_CLICK, posted: returns at once
std::string WindowText(HWND window);     // WM_GETTEXT, which works across processes
// Brings the window to the foreground and waits until it is there, its thread's active window,
// with the focus on one of its controls: only then do keys reach it. A dialog found as soon as
// it exists may still be making itself, and keys sent then go elsewhere. False once the window
// is gone, or after the tests' patience.
bool ReadyForKeys(HWND window);
// Real key presses (SendInput) to the window once it is ready for them (nothing is pressed
// when it never is: false): PressKey one key (with Alt held if asked), PressKeys several,
// each pressed and released, one after the other in one go.
bool PressKey(HWND window, WORD vk, bool alt = false);
bool PressKeys(HWND window, const std::vector<WORD>& keys);
// The keyboard focus of the program's thread.
HWND FocusOf(const Installer& run);
// The focus once it is on a window other than `from`, or what it is after the tests' patience:
// a key takes effect when the program next reads its input, which on a busy machine may be long
// after the key was sent, and on its way from one control to the next the focus may be on none
// for a moment (seen once in the emulated machine), which is not where the key sent it.
HWND FocusMovedFrom(const Installer& run, HWND from);
// Presses keys that end in one that moves the focus (Tab) until the program has read them: true
// once the focus has moved. Each press has a third of the tests' patience, then the keys are
// pressed again once the window is ready for them: once, in the emulated machine beside two busy
// loops, keys sent to a window ready for them were never read (a second dialog of the same
// program, just after the first had ended), and the focus stayed for all of the patience.
bool FocusMovesOnKeys(const Installer& run, HWND window, const std::vector<WORD>& keys);

// The exit code, or STILL_ACTIVE after the timeout.
DWORD WaitForExit(const Installer& run, int timeoutMs = kPatienceMs);

// A copy of the program that the installer started (the hand-over of a removal), found by its
// parent's id and its file's name (not Wine's own helpers): a handle that can wait for it and
// read its exit code and image, or 0 after the timeout. The caller closes it.
HANDLE WaitForChildProcess(const Installer& run, int timeoutMs = kPatienceMs);
// The exit code of any process, or STILL_ACTIVE after the timeout.
DWORD WaitForExit(HANDLE process, int timeoutMs = kPatienceMs);
std::string ProcessImage(HANDLE process);  // its program file's full path

// A run of the program's test build stopped at a step, as by a power cut or Task Manager:
// StartStoppingAt starts exe (the test build) so that it stops right after the file call that
// makes `when` true, until the test lets it go on or ends it. `when` is "made:PATH" (there is
// something at PATH; a "*" in its last part stands for any characters), "gone:PATH" (nothing
// is) or "written:PATH" (a file with at least one byte is). WaitUntilStopped says whether it
// stopped there (false when it ended or after the timeout); GoOn lets it go on; EndStopped
// ends it there.
bool StartStoppingAt(Installer& run, const std::string& when, const std::string& exe,
                     const std::string& tail = "", const std::string& folder = "c:\\zarvo\\temp");
bool WaitUntilStopped(const Installer& run, int timeoutMs = kPatienceMs);
void GoOn(const Installer& run);
void EndStopped(Installer& run);

// For drivers outside the tests (the demo's tour, the benchmark), which time what they see.
double NowMs();  // a monotonic clock, in milliseconds, to a fraction of one
// The moment a window appears, to the millisecond: polls every millisecond for the visible
// top-level window of the process with that caption or, when caption is null, for any of
// its message boxes other than `except`, and sends it nothing (a busy program is not kept
// waiting). 0 when the process has exited or after the timeout.
HWND WaitForWindowPrecisely(const Installer& run, const char* caption, HWND except = 0,
                            int timeoutMs = 60000);
// The system close command, posted: Alt+F4 as the dialog layer sees it, without the
// foreground window that real keys need.
void PostCloseCommand(HWND window);
