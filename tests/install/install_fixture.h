// What the install tests share: a clean sandbox with the product staged, one press of "OK" on a
// real installation status dialog in this process with its progress texts and message boxes
// recorded, and actions of someone else's armed on a progress text.
#pragma once
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fs/file_services.h"
#include "fs/protection.h"
#include "install/install_status_dialog.h"
#include "install/run_install.h"
#include "run/globals.h"
#include "support/inprocess.h"
#include "support/sandbox.h"
#include "ui/message.h"

namespace install_run {

const char kCaption[] = "Installing Product on your Machine now";
const char kInstalled[] = "c:\\zarvo\\quorbel";
const char kRecord[] = "c:\\quorbelregistry.dat";
const char kSuccess[] = "Program Installation Successful!";
const char kSomeProblem[] =
    "some problem was encountered... The files may be damaged or incomplete.  Call 800-71ZARVO now.";
const char kFreeSupport[] = "error: call 800-71ZARVO for FREE tech support on this issue";
const char kFolderDepth[] = "Error: Folder Depth Request too Great.  Ending.";

const std::vector<std::string> kDefaultProgress = {
    "P:c:\\zarvo\\quorbel", "R:c:\\quorbelregistry.dat", "making dir", "written dir", "qb.exe",
    "QBmanual100.PDF", "QBmanual100.doc", "QBmanual100.txt", "QBinstaller100.exe"};
const std::vector<std::string> kUntilMakingDir(kDefaultProgress.begin(), kDefaultProgress.begin() + 3);

inline std::vector<std::string> Progress(std::vector<std::string> head, std::vector<std::string> tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The command-line tail as the run reads it: the wide text of an ANSI one.
inline std::wstring gTail;
inline void SetTail(const std::string& ansi) {
    gTail = Wide(ansi);
    SetCommandLineTail(gTail.c_str());
}

// What one press of "OK" showed.
struct Outcome {
    std::vector<std::string> progress;  // the progress box's texts, in order
    std::vector<SeenBox> boxes;
    bool endedByRun = false;  // the dialog was gone when the press returned
};

// The pauses the run asks for (the pump's idle wait, the wait after a general failure),
// recorded instead of waited.
inline std::vector<DWORD> gPauses;
inline void RecordPause(DWORD milliseconds) { gPauses.push_back(milliseconds); }

// A dialog left open after a reported failure ends at its next message, and the run posts
// one (WM_NULL) rather than wait for the user to move the mouse. The hook counts the ones
// the dialog is given; should none come at all, the timer posts one after a while, so that
// the test fails instead of waiting for ever.
inline int gWakes = 0;
inline int gNudges = 0;
inline HWND gNudged = nullptr;
inline LRESULT CALLBACK CountWakes(int code, WPARAM removed, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && removed == PM_REMOVE && msg->hwnd == gNudged && msg->message == WM_NULL) ++gWakes;
    return CallNextHookEx(nullptr, code, removed, lParam);
}
inline void CALLBACK Nudge(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    ++gNudges;
    PostMessageA(gNudged, WM_NULL, 0, 0);
}

// Opens the installation status dialog, presses "OK" once the dialog runs and returns what
// it showed once the dialog has ended. `before` runs just before the press; `onBox` while
// each message box is open.
inline Outcome PressOk(std::function<void(HWND)> before = nullptr,
            std::function<void(HWND)> onBox = nullptr) {
    Outcome run;
    MessageBoxAnswerer answerer;
    std::unique_ptr<TextRecorder> recorder;
    HWND dialog = nullptr;
    UINT_PTR nudge = 0;
    HHOOK wakes = nullptr;
    gNudges = 0;
    gWakes = 0;
    if (onBox) answerer.onBox = [&](const SeenBox&) { onBox(dialog); };
    WhenRunning([&] {
        dialog = FindOwnWindow(kCaption);
        recorder.reset(new TextRecorder(GetDlgItem(dialog, kProgressBox)));
        if (before) before(dialog);
        Click(dialog, kInstallButton);
        run.endedByRun = !IsWindow(dialog);
        gNudged = dialog;
        if (run.endedByRun) return;
        wakes = SetWindowsHookExA(WH_GETMESSAGE, CountWakes, nullptr, GetCurrentThreadId());
        nudge = SetTimer(nullptr, 0, 3000, Nudge);
    });
    EXPECT_EQ(ShowInstallStatusDialog(nullptr), 0);
    if (nudge) KillTimer(nullptr, nudge);
    if (wakes) UnhookWindowsHookEx(wakes);
    EXPECT_EQ(gNudges, 0) << "the dialog waited for a message nobody sent";
    if (!run.endedByRun) EXPECT_EQ(gWakes, 1) << "the run posts one message that ends the dialog";
    EXPECT_FALSE(IsWindow(dialog));
    run.progress = recorder->texts;
    run.boxes = answerer.boxes;
    return run;
}

inline std::string ProductBytes(int i) {
    return i == 4 ? ReadFileBytes(QB_PRODUCT_EXE) : SampleBytes(kProductFiles[i]);
}

inline std::vector<std::string> Names(int from, int to) {
    std::vector<std::string> names(kProductFiles + from, kProductFiles + to);
    std::sort(names.begin(), names.end());
    return names;
}

// The record file is not held open: an exclusive open succeeds.
inline bool RecordUnlocked() {
    HANDLE h = CreateFileA(kRecord, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

class Install : public ::testing::Test {
protected:
    void SetUp() override {
        gPauses.clear();
        Pause = RecordPause;
        EnterSandboxDrive();
        ResetSandbox();
        StageProduct();
        CreateStringTables();
        SetTail("");
        NewRunState();
        InstallStatusSavedFocus = 0;
    }
    // The run's own state as a new process starts with it.
    static void NewRunState() {
        FinishFlag = 0;
        FolderFailureCount = 0;
    }
    // A case of its own: a clean machine with the product staged, and a new run.
    static void StartAgain() {
        ResetSandbox();
        StageProduct();
        NewRunState();
    }
    void TearDown() override {
        Pause = realPause;
        CloseAllFiles();  // a record left open must not spoil the next test
        ResetSandbox();
        SetTail("");
        NewRunState();
        ElevationQuery = realElevation;
    }
    static bool Elevated() { return true; }
    static bool NotElevated() { return false; }
    bool (*const realElevation)() = ElevationQuery;
    void ExpectInstalled(const std::string& folder) {
        ASSERT_EQ(FolderEntries(folder), Names(0, 5));
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(ReadFileBytes(folder + "\\" + kProductFiles[i]), ProductBytes(i)) << kProductFiles[i];
    }
    PauseFunction realPause = Pause;
};

// Someone acting while the install runs: gAction runs once, when the progress box is given
// gActionText.
inline std::string gActionText;
inline std::function<void()> gAction;
inline WNDPROC gProgressProc = nullptr;

inline LRESULT CALLBACK ActOnText(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT && gAction && std::string(reinterpret_cast<const char*>(lParam)) == gActionText) {
        std::function<void()> action = gAction;
        gAction = nullptr;
        action();
    }
    return CallWindowProcA(gProgressProc, box, message, wParam, lParam);
}

// For PressOk: arms `action` on the dialog's progress box, for when it shows `text`.
inline std::function<void(HWND)> When(const std::string& text, std::function<void()> action) {
    return [=](HWND dialog) {
        gActionText = text;
        gAction = action;
        HWND box = GetDlgItem(dialog, kProgressBox);
        gProgressProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ActOnText)));
    };
}

// Access lists as Windows keeps them (see StoredAccess): the drive's root, and a folder made
// directly below it, which the root lets Authenticated Users modify, and so delete or rename.
const char kWindowsRoot[] = "O:SYD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;;0x4;;;AU)"
                            "(A;OICIIO;SDGXGWGR;;;AU)";
const char kBelowTheRoot[] =
    "O:BAD:AI(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIID;0x1200a9;;;BU)(A;OICIID;0x1301bf;;;AU)";
const char kOtherUser[] = "S-1-5-21-1111111111-2222222222-3333333333-1104";

}  // namespace install_run
