/*
 * Drives the installer as a separate process for tests and tools: it starts the process with a
 * wide command line in a chosen current folder, finds its visible top-level windows by enumerating
 * every window and keeping those of its process id, reads their text, posts clicks and sends real
 * keys. Most waits poll every 10 or 20 ms and give up early once the process has exited. Keys go
 * out only after ReadyForKeys sees the window in front with the focus on one of its controls. A
 * stopped test build is steered through an environment variable set only around its start and two
 * named events keyed by its process id.
 */
#include "support/driver.h"

#include <tlhelp32.h>

#include <string.h>

#include <string>

// Declared with the sandbox's helpers; defined here, so that the demo's and the benchmark's
// drivers, built without GoogleTest and so without the sandbox, have it too.
std::wstring Wide(const std::string& ansi) {
    // The first call passes no buffer and only measures, in wide characters: "abc" gives 3. For
    // empty input or a failed conversion n is 0, so the string stays empty and the second call is
    // skipped.
    int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring wide(n, L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &wide[0], n);
    return wide;
}

// A run that never started has a null process handle and owns nothing. A run still going is ended
// with exit code 99 and given up to 5 s to finish before both handles close.
Installer::~Installer() {
    if (!process.hProcess) return;
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
}

bool StartInstaller(Installer& run, const std::string& tail, const std::string& folder,
                    const std::string& exe) {
    // The tail goes through the ANSI code page here, so it can hold only what that code page can.
    return StartInstaller(run, Wide(tail), folder, exe);
}

bool StartInstaller(Installer& run, const std::wstring& tail, const std::string& folder,
                    const std::string& exe) {
    // The program path is quoted so that a path with spaces stays one argument, and the tail
    // follows after a single space. CreateProcessW may write into its command-line buffer, which
    // is why a mutable std::wstring is passed.
    std::wstring commandLine = L"\"" + Wide(exe) + L"\"";
    if (!tail.empty()) commandLine += L" " + tail;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    // A null environment makes the child inherit this process's variables, which is how
    // StartStoppingAt hands QB_STOP_WHEN over. No handles are inherited.
    return CreateProcessW(Wide(exe).c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                          Wide(folder).c_str(), &startup, &run.process) != 0;
}

// Passed through EnumWindows' LPARAM: the process id goes in and the matching windows come out.
struct Collect {
    DWORD pid;
    std::vector<HWND> windows;
};

static BOOL CALLBACK CollectWindow(HWND window, LPARAM lParam) {
    Collect* c = reinterpret_cast<Collect*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == c->pid && IsWindowVisible(window)) c->windows.push_back(window);
    // TRUE keeps the enumeration going over every top-level window.
    return TRUE;
}

std::vector<HWND> TopWindows(const Installer& run) {
    Collect c = {run.process.dwProcessId, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&c));
    return c.windows;
}

std::string WindowText(HWND window) {
    char text[2048] = {};
    DWORD_PTR ignored = 0;
    // Not given up when the program seems hung: on a slow machine a program at work answers late.
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, kPatienceMs,
                        &ignored);
    // The buffer was zeroed, so a window that never answers yields "". Text of 2048 bytes or more
    // comes back cut short.
    return text;
}

static bool Exited(const Installer& run) { return WaitForSingleObject(run.process.hProcess, 0) == WAIT_OBJECT_0; }

HWND WaitForWindow(const Installer& run, const char* caption, int timeoutMs) {
    // Only the sleeps are counted, not the time spent enumerating, so a full wait can take longer
    // than timeoutMs.
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
        for (HWND w : TopWindows(run)) {
            char text[256] = {};
            GetWindowTextA(w, text, sizeof text);
            // An exact, case-sensitive match. Captions of 256 bytes or more are read cut short and
            // so never match a longer caption.
            if (lstrcmpA(text, caption) == 0) return w;
        }
        if (Exited(run)) return 0;
        Sleep(20);
    }
    return 0;
}

MessageBoxSeen WaitForMessageBox(const Installer& run, int timeoutMs, HWND except) {
    MessageBoxSeen seen;
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
        for (HWND w : TopWindows(run)) {
            char cls[32] = {};
            GetClassNameA(w, cls, sizeof cls);
            HWND textControl = GetDlgItem(w, 0xFFFF);
            if (w != except && lstrcmpiA(cls, "#32770") == 0 && textControl) {
                char caption[256] = {};
                GetWindowTextA(w, caption, sizeof caption);
                seen.box = w;
                seen.caption = caption;
                seen.text = WindowText(textControl);
                return seen;
            }
        }
        // Checked after the scan, so a box that is still showing as the process ends is still
        // found.
        if (Exited(run)) break;
        Sleep(20);
    }
    return seen;
}

void AnswerMessageBox(HWND box) { PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0); }

void PostClick(HWND dialog, int id) { PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

bool ReadyForKeys(HWND window) {
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    // SetForegroundWindow is tried again on each 10 ms round because the system may refuse it at
    // first. The loop ends early once the window is destroyed.
    for (int waited = 0; waited <= kPatienceMs && IsWindow(window); waited += 10) {
        SetForegroundWindow(window);
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        if (GetForegroundWindow() == window && GetGUIThreadInfo(thread, &info) && info.hwndActive == window &&
            info.hwndFocus && IsChild(window, info.hwndFocus))
            return true;
        Sleep(10);
    }
    return false;
}

static bool Press(HWND window, std::vector<INPUT> keys) {
    if (!ReadyForKeys(window)) return false;
    // True only when every event in the batch was injected.
    return SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT)) == keys.size();
}

static INPUT Key(WORD vk, bool up) {
    INPUT key = {};
    key.type = INPUT_KEYBOARD;
    key.ki.wVk = vk;
    key.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return key;
}

bool PressKey(HWND window, WORD vk, bool alt) {
    if (!alt) return Press(window, {Key(vk, false), Key(vk, true)});
    // Alt is held around the key: Alt down, key down, key up, Alt up.
    return Press(window, {Key(VK_MENU, false), Key(vk, false), Key(vk, true), Key(VK_MENU, true)});
}

bool PressKeys(HWND window, const std::vector<WORD>& keys) {
    std::vector<INPUT> input;
    for (WORD vk : keys) {
        input.push_back(Key(vk, false));
        input.push_back(Key(vk, true));
    }
    return Press(window, input);
}

HWND FocusOf(const Installer& run) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(run.process.dwThreadId, &info) ? info.hwndFocus : nullptr;
}

HWND FocusMovedFrom(const Installer& run, HWND from) {
    HWND now = FocusOf(run);
    // Null counts as "not moved yet" because the focus may pass through no window on its way
    // between controls.
    for (int waited = 0; (now == from || !now) && waited < kPatienceMs; waited += 10) {
        Sleep(10);
        now = FocusOf(run);
    }
    return now;
}

bool FocusMovesOnKeys(const Installer& run, HWND window, const std::vector<WORD>& keys) {
    // At most three rounds of kPatienceMs / 3 each. A round that sees no change presses the keys
    // again after checking readiness once more.
    for (int press = 0; press < 3; ++press) {
        if (!ReadyForKeys(window)) return false;
        const HWND from = FocusOf(run);
        if (!PressKeys(window, keys)) return false;
        for (int waited = 0; waited < kPatienceMs / 3; waited += 10) {
            const HWND now = FocusOf(run);
            if (now && now != from) return true;
            Sleep(10);
        }
    }
    return false;
}

DWORD WaitForExit(const Installer& run, int timeoutMs) { return WaitForExit(run.process.hProcess, timeoutMs); }

DWORD WaitForExit(HANDLE process, int timeoutMs) {
    // The wait's result is ignored. GetExitCodeProcess reports STILL_ACTIVE for a running process,
    // and code keeps that value if the call fails.
    WaitForSingleObject(process, timeoutMs);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process, &code);
    return code;
}

// A copy of the program that the process started: the desktop's own process, which Wine starts
// from the first program that shows a window and which may outlive it by long on a busy machine,
// is none.
static DWORD ChildProcessId(DWORD parentId) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    DWORD child = 0;
    // Stops at the first child of that parent whose executable name matches, ignoring case.
    for (BOOL more = Process32First(snapshot, &entry); more && !child; more = Process32Next(snapshot, &entry))
        if (entry.th32ParentProcessID == parentId && lstrcmpiA(entry.szExeFile, "QBinstaller100.exe") == 0)
            child = entry.th32ProcessID;
    CloseHandle(snapshot);
    return child;
}

HANDLE WaitForChildProcess(const Installer& run, int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
        if (DWORD id = ChildProcessId(run.process.dwProcessId))
            return OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, id);
        Sleep(20);
    }
    return 0;
}

std::string ProcessImage(HANDLE process) {
    char image[MAX_PATH] = {};
    DWORD n = MAX_PATH;
    // The buffer is MAX_PATH bytes. On failure the result is "".
    return QueryFullProcessImageNameA(process, 0, image, &n) ? image : "";
}

double NowMs() {
    static LARGE_INTEGER frequency = {};
    // The frequency is read on the first call and cached. For example, a counter at 30,000,000
    // with a 10 MHz frequency gives 3000 ms.
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

static bool IsMessageBoxOf(HWND window) {
    char cls[32] = {};
    GetClassNameA(window, cls, sizeof cls);
    return lstrcmpiA(cls, "#32770") == 0 && GetDlgItem(window, 0xFFFF) != nullptr;
}

HWND WaitForWindowPrecisely(const Installer& run, const char* caption, HWND except, int timeoutMs) {
    const double deadline = NowMs() + timeoutMs;
    // do/while runs at least one scan, even with a timeout of 0.
    do {
        for (HWND w : TopWindows(run)) {
            if (w == except) continue;
            if (!caption) {
                if (IsMessageBoxOf(w)) return w;
                continue;
            }
            char text[256] = {};
            GetWindowTextA(w, text, sizeof text);
            if (lstrcmpA(text, caption) == 0) return w;
        }
        if (Exited(run)) return 0;
        Sleep(1);
    } while (NowMs() < deadline);
    return 0;
}

void PostCloseCommand(HWND window) { PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

// The events of a stopped run, named by its process id: the test build sets the first when
// it stops, and waits for the second.
static std::string StopEventName(const Installer& run, const char* which) {
    // For example, "stopped" for process 1234 gives "qb-stopped-1234".
    return std::string("qb-") + which + "-" + std::to_string(run.process.dwProcessId);
}

bool StartStoppingAt(Installer& run, const std::string& when, const std::string& exe, const std::string& tail,
                     const std::string& folder) {
    SetEnvironmentVariableA("QB_STOP_WHEN", when.c_str());
    bool started = StartInstaller(run, tail, folder, exe);
    // Removed right after the start, so that later starts of any program do not stop.
    SetEnvironmentVariableA("QB_STOP_WHEN", nullptr);
    return started;
}

bool WaitUntilStopped(const Installer& run, int timeoutMs) {
    const std::string name = StopEventName(run, "stopped");
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
        // The event is opened again on each round because it exists only once the test build has
        // made it. An event that is missing or not set means the run has not stopped yet.
        HANDLE stopped = OpenEventA(SYNCHRONIZE, FALSE, name.c_str());
        bool set = stopped && WaitForSingleObject(stopped, 0) == WAIT_OBJECT_0;
        if (stopped) CloseHandle(stopped);
        if (set) return true;
        // Waiting on the process handle both spaces the rounds 20 ms apart and detects an exit,
        // which means the run never stopped there.
        if (WaitForSingleObject(run.process.hProcess, 20) == WAIT_OBJECT_0) return false;
    }
    return false;
}

void GoOn(const Installer& run) {
    HANDLE go = OpenEventA(EVENT_MODIFY_STATE, FALSE, StopEventName(run, "go").c_str());
    // When the event does not exist, nothing is signalled and the run is not released.
    if (go) {
        SetEvent(go);
        CloseHandle(go);
    }
}

void EndStopped(Installer& run) {
    // The handles stay open. The Installer destructor later finds the process ended and only
    // closes them.
    TerminateProcess(run.process.hProcess, 1);
    WaitForSingleObject(run.process.hProcess, kPatienceMs);
}
