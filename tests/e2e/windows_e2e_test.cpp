// The program's windows while an install or a removal works, through the real executable driven
// as a person would: presses on the other dialogs during the work and while its outcome box shows,
// the uninstaller's first focus, a session that ends during the work, and the windows' answers
// during a long copy. Each run is checked on the disk and by its exit code.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/farewell_dialog.h"
#include "app/welcome_dialog.h"
#include "install/install_status_dialog.h"
#include "support/driver.h"
#include "support/sandbox.h"
#include "support/staged_run.h"
#include "uninstall/uninstaller_dialog.h"

namespace {

const char kRecord[] = "c:\\quorbelregistry.dat";
const char kFolder[] = "c:\\zarvo\\quorbel";
const char kInstalledCopy[] = "c:\\zarvo\\quorbel\\QBinstaller100.exe";
const char kWelcome[] = "ZARVO Systems Installer v1.00";
const char kInstallStatus[] = "Installing Product on your Machine now";
const char kUninstaller[] = "Quorbel v1.00 Program Uninstaller";
const char kFarewell[] = "Installation Canceled";
const char kInstalled[] = "Program Installation Successful!";
const char kRemoved[] = "Uninstallation Successful!";
const char kFolderDepth[] = "Error: Folder Depth Request too Great.  Ending.";
const char kSomeProblem[] =
    "some problem was encountered... The files may be damaged or incomplete.  Call 800-71ZARVO now.";
const char kFreeSupport[] = "error: call 800-71ZARVO for FREE tech support on this issue";

bool IsMessageBox(HWND window) {
    char cls[32] = {};
    GetClassNameA(window, cls, sizeof cls);
    return lstrcmpiA(cls, "#32770") == 0 && GetDlgItem(window, 0xFFFF) != nullptr;
}

std::string Caption(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string TempFolder() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    return temp;
}

// The size of the install's copy under its fresh name in the install folder, -1 when there is none.
long long FreshCopySize() {
    WIN32_FIND_DATAA entry;
    HANDLE found = FindFirstFileA(QB_FRESH_COPIES, &entry);
    if (found == INVALID_HANDLE_VALUE) return -1;
    FindClose(found);
    return (static_cast<long long>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
}

// The folders that hand-overs made in the temp folder (Windows deletes them when it next starts).
void DeleteHandOverFolders() {
    for (const std::string& name : FolderEntries(TempFolder()))
        if (name.compare(0, strlen("QBinstaller100-handover-"), "QBinstaller100-handover-") == 0)
            RemoveTree(TempFolder() + name);
}

// The answers to a log-off's WM_QUERYENDSESSION, sent without waiting: TRUE lets the session end.
struct LogOffAnswers {
    std::vector<LRESULT> answers;
    size_t given = 0;
};
void CALLBACK TakeAnswer(HWND, UINT, ULONG_PTR data, LRESULT answer) {
    LogOffAnswers* a = reinterpret_cast<LogOffAnswers*>(data);
    a->answers.push_back(answer);
    ++a->given;
}

// Asks every visible window of the program whether the session may end, as Windows asks at a
// log-off; then does `meanwhile` (lets a stopped run go on) and checks each answer once it has
// come, the questions having reached the program before.
void ExpectEveryWindowAnswers(const Installer& run, std::function<void()> meanwhile, LRESULT expected) {
    const std::vector<HWND> windows = TopWindows(run);
    ASSERT_FALSE(windows.empty());
    LogOffAnswers a;
    for (HWND w : windows)
        ASSERT_TRUE(SendMessageCallbackA(w, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, TakeAnswer,
                                         reinterpret_cast<ULONG_PTR>(&a)))
            << Caption(w);
    if (meanwhile) meanwhile();
    // The answers come with this thread's own look at its messages.
    for (int waited = 0; a.given < windows.size() && waited <= kPatienceMs; waited += 10) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        if (a.given < windows.size()) Sleep(10);
    }
    ASSERT_EQ(a.given, windows.size()) << "unanswered";
    for (size_t i = 0; i < windows.size(); ++i) EXPECT_EQ(a.answers[i], expected) << Caption(windows[i]);
}

// Waits for the work's outcome box. Meanwhile the program shows no window but `shown`: a press
// that opened a dialog inside the work fails the wait at once.
MessageBoxSeen OutcomeWithNoOtherWindow(const Installer& run, const std::vector<HWND>& shown) {
    for (int waited = 0; waited <= kPatienceMs; waited += 20) {
        for (HWND w : TopWindows(run)) {
            if (std::find(shown.begin(), shown.end(), w) != shown.end()) continue;
            if (IsMessageBox(w)) return WaitForMessageBox(run);
            ADD_FAILURE() << "a window opened during the work: " << Caption(w);
            return MessageBoxSeen();
        }
        if (WaitForExit(run, 0) != STILL_ACTIVE) break;
        Sleep(20);
    }
    ADD_FAILURE() << "no outcome box";
    return MessageBoxSeen();
}

// Presses every button of the welcome dialog and gives it the close command, all queued at once.
void PressEverythingOnTheWelcome(HWND welcome) {
    PostClick(welcome, kContinueButton);
    PostClick(welcome, kLaterButton);
    PostClick(welcome, kRemoveButton);
    PostCloseCommand(welcome);
}

// A work as a person starts it: the welcome button that opens its dialog, the button there that
// starts it, and the box it ends with when all goes well. The removal's product is installed
// beforehand.
struct Work {
    const char* what;
    bool installedBefore;
    int button;
    const char* caption;
    int workButton;
    const char* outcome;
};
const Work kInstall = {"the install", false, kContinueButton, kInstallStatus, kInstallButton, kInstalled};
const Work kRemoval = {"the removal", true, kRemoveButton, kUninstaller, kDestroyButton, kRemoved};

class WindowsDuringTheWork : public StagedProductRun {
protected:
    // A clean machine with the product staged, and for a removal installed (its program `exe`).
    void Prepare(const Work& work, const char* exe = QB_PRODUCT_EXE) {
        ResetSandbox();
        StageProduct();
        if (work.installedBefore) InstalledByHand(kFolder, exe);
    }
    // What the work leaves when all goes well.
    void ExpectDone(const Work& work) {
        if (work.installedBefore) ExpectRemoved();
        else ExpectInstalled();
    }
    // The installed product, with the record, as the run left it: all of it or none of it.
    void ExpectInstalled() {
        std::vector<std::string> all(kProductFiles, kProductFiles + 5);
        std::sort(all.begin(), all.end());
        EXPECT_EQ(FolderEntries(kFolder), all);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(ReadFileBytes(std::string(kFolder) + "\\" + kProductFiles[i]), SampleBytes(kProductFiles[i]));
        EXPECT_EQ(ReadFileBytes(kRecord), std::string(kFolder) + "\r");
        EXPECT_EQ(FolderEntries(kStaging), std::vector<std::string>{"QBinstaller100.exe"});
    }
    void ExpectRemoved() {
        EXPECT_FALSE(FolderExists(kFolder));
        EXPECT_FALSE(FileExists(kRecord));
        EXPECT_TRUE(FolderExists("c:\\zarvo"));
    }

    // Starts exe (from `folder`) and opens the welcome dialog's follow-on with `button`.
    bool Open(Installer& run, int button, const char* caption, HWND* welcome, HWND* followOn,
              const std::string& exe = "c:\\zarvo\\temp\\QBinstaller100.exe", const std::string& tail = "",
              const std::string& folder = kStaging) {
        if (!StartInstaller(run, tail, folder, exe)) return false;
        *welcome = WaitForWindow(run, kWelcome);
        if (!*welcome) return false;
        PostClick(*welcome, button);
        *followOn = WaitForWindow(run, caption);
        return *followOn != nullptr;
    }
};

}  // namespace

// Every welcome button, and the welcome dialog's close command, pressed while the install copies
// and while the removal's passes run: queued behind the press that starts the work, they reach
// the welcome dialog through the work's own pumps. No window opens, the work goes on to its
// ordinary outcome without anyone closing anything, and the run ends as after any such work.
TEST_F(WindowsDuringTheWork, WelcomePressesDuringTheWorkOpenNothingAndPauseNothing) {
    for (const Work& c : {kInstall, kRemoval}) {
        SCOPED_TRACE(c.what);
        Prepare(c);
        Installer run;
        HWND welcome = nullptr, work = nullptr;
        ASSERT_TRUE(Open(run, c.button, c.caption, &welcome, &work));
        PostClick(work, c.workButton);
        PressEverythingOnTheWelcome(welcome);
        MessageBoxSeen box = OutcomeWithNoOtherWindow(run, {welcome, work});
        ASSERT_TRUE(box.box);
        EXPECT_EQ(box.text, c.outcome);
        EXPECT_TRUE(IsWindowVisible(welcome)) << "the close command was ignored";
        AnswerMessageBox(box.box);
        EXPECT_EQ(WaitForExit(run), 0u);
        ExpectDone(c);
    }
}

// A welcome button pressed while the work's outcome box shows, then the box answered: the
// press opened nothing, and the program ends as after the work, with no window left. (The
// removal runs the test build, whose pacing takes no time: the box is the point here.)
TEST_F(WindowsDuringTheWork, AWelcomePressWhileTheOutcomeShowsLeavesNoWindowBehind) {
    const struct {
        const Work& work;
        const char* exe;
        const char* tail;
        const char* outcome;
        int pressed;
    } cases[] = {
        {kInstall, "c:\\zarvo\\temp\\QBinstaller100.exe", "", kInstalled, kLaterButton},
        {kInstall, "c:\\zarvo\\temp\\QBinstaller100.exe", "c:\\nowhere\\q", kFolderDepth, kRemoveButton},
        {kRemoval, QB_TEST_BUILD_EXE, "", kRemoved, kContinueButton},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.work.what) + ", " + c.outcome);
        Prepare(c.work);
        Installer run;
        HWND welcome = nullptr, work = nullptr;
        ASSERT_TRUE(Open(run, c.work.button, c.work.caption, &welcome, &work, c.exe, c.tail));
        PostClick(work, c.work.workButton);
        MessageBoxSeen box = WaitForMessageBox(run);
        ASSERT_TRUE(box.box);
        EXPECT_EQ(box.text, c.outcome);
        // Queued before the answer: the box's own loop hands the press to the welcome dialog first.
        PostClick(welcome, c.pressed);
        AnswerMessageBox(box.box);
        EXPECT_EQ(WaitForExit(run), 0u);
        EXPECT_TRUE(TopWindows(run).empty());
        if (c.outcome == c.work.outcome) ExpectDone(c.work);
        else EXPECT_EQ(ReadFileBytes(kRecord), "c:\\nowhere\\q\r");
    }
}

// The uninstaller opens with the focus on "Cancel Immediately": Space and Enter pressed at once
// cancel, and nothing is deleted. Tab still goes round the controls in their order.
TEST_F(WindowsDuringTheWork, TheUninstallerOpensWithTheFocusOnCancel) {
    InstalledByHand();
    const std::vector<std::string> installed = FolderEntries(kFolder);
    ASSERT_EQ(installed.size(), 5u);
    {
        Installer run;
        HWND welcome = nullptr, uninstaller = nullptr;
        ASSERT_TRUE(Open(run, kRemoveButton, kUninstaller, &welcome, &uninstaller));
        ASSERT_TRUE(PressKeys(uninstaller, {VK_SPACE, VK_RETURN}));
        EXPECT_EQ(WaitForExit(run), 0u);
        EXPECT_EQ(FolderEntries(kFolder), installed);
        EXPECT_EQ(ReadFileBytes(kRecord), std::string(kFolder) + "\r");
    }
    Installer run;
    HWND welcome = nullptr, uninstaller = nullptr;
    ASSERT_TRUE(Open(run, kRemoveButton, kUninstaller, &welcome, &uninstaller));
    ASSERT_TRUE(ReadyForKeys(uninstaller));
    EXPECT_EQ(FocusOf(run), GetDlgItem(uninstaller, kCancelButton));
    for (int id : {kDestroyButton, kRemovalStatusBox, kCancelButton}) {
        const HWND from = FocusOf(run);
        ASSERT_TRUE(PressKey(uninstaller, VK_TAB));
        EXPECT_EQ(FocusMovedFrom(run, from), GetDlgItem(uninstaller, id)) << "after Tab, the control " << id;
    }
    ASSERT_TRUE(PressKey(uninstaller, VK_F4, true));
    EXPECT_EQ(WaitForExit(run), 0u);
    EXPECT_EQ(FolderEntries(kFolder), installed);
    EXPECT_EQ(ReadFileBytes(kRecord), std::string(kFolder) + "\r");
}

// A log-off asks every window of the program whether the session may end. While a copy, a
// removal pass or the start of the hand-over runs, each says no, and the work goes on to its
// ordinary outcome; at rest (the welcome dialog, the outcome box, the farewell) each says yes.
// The runs are the test build's, stopped right after a file call of that step (see
// StartStoppingAt) and asked there: they answer once they go on, at their next look at messages,
// which is part of the same work.
TEST_F(WindowsDuringTheWork, TheSessionEndWaitsForTheWork) {
    const std::string handOvers = TempFolder() + "QBinstaller100-handover-*";
    const struct {
        const char* what;
        const Work& work;
        const char* exe;
        const char* folder;
        std::string stopWhen;
    } cases[] = {
        {"a copy", kInstall, QB_TEST_BUILD_EXE, kStaging, "made:" QB_FRESH_COPIES},
        {"a removal pass", kRemoval, QB_TEST_BUILD_EXE, kStaging, "gone:c:\\zarvo\\quorbel\\qb.exe"},
        {"the hand-over's start", kRemoval, kInstalledCopy, kFolder, "made:" + handOvers},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(c.work, QB_TEST_BUILD_EXE);
        DeleteHandOverFolders();
        Installer run;
        ASSERT_TRUE(StartStoppingAt(run, c.stopWhen, c.exe, "", c.folder));
        HWND welcome = WaitForWindow(run, kWelcome);
        ASSERT_TRUE(welcome);
        ExpectEveryWindowAnswers(run, {}, TRUE);
        PostClick(welcome, c.work.button);
        HWND work = WaitForWindow(run, c.work.caption);
        ASSERT_TRUE(work);
        PostClick(work, c.work.workButton);
        ASSERT_TRUE(WaitUntilStopped(run));
        ExpectEveryWindowAnswers(run, [&] { GoOn(run); }, FALSE);

        MessageBoxSeen box = WaitForMessageBox(run);
        ASSERT_TRUE(box.box);
        EXPECT_EQ(box.text, c.work.outcome);
        ExpectEveryWindowAnswers(run, {}, TRUE);
        HANDLE handOver = WaitForChildProcess(run, 0);
        AnswerMessageBox(box.box);
        EXPECT_EQ(WaitForExit(run), 0u);
        if (handOver) {
            EXPECT_EQ(WaitForExit(handOver), 0u);
            CloseHandle(handOver);
        }
        ExpectDone(c.work);
        DeleteHandOverFolders();
    }

    // The farewell, at rest too.
    Installer run;
    HWND welcome = nullptr, farewell = nullptr;
    ASSERT_TRUE(Open(run, kLaterButton, kFarewell, &welcome, &farewell));
    ExpectEveryWindowAnswers(run, {}, TRUE);
    PostClick(farewell, kExitButton);
    EXPECT_EQ(WaitForExit(run), 0u);
}

// A staged file big enough that copying it in one go would leave the windows unanswered for
// seconds: written here for two seconds, so that copying it takes about as long on this machine,
// whatever its speed. It is the staged installer, the one file an install leaves staged (this
// host takes a second to delete a fresh file of gigabytes, and its Wine answers no window
// meanwhile), so the program runs from the build tree. Every 25 ms the progress box is asked for
// its text while the install runs, and the copy's size under its fresh name is read before the
// question and after the answer: answers come while the copy is partly written, the copy grows
// by little while a question typically waits (a copy in one go grows by all of it), and the copy
// lands whole. Measured in bytes, not time, and the typical answer, not the slowest: on a busy
// machine this process alone may wait a second for the processor now and then.
TEST_F(WindowsDuringTheWork, EveryWindowAnswersDuringALongCopy) {
    const DWORD kBlock = 1 << 20;
    const double kWriteMs = 2000;
    const DWORD kMostBlocks = 2048;
    const char kLong[] = "QBinstaller100.exe";
    const std::string staged = std::string(kStaging) + "\\" + kLong;
    std::string block(kBlock, '\0');
    for (DWORD i = 0; i < kBlock; ++i) block[i] = static_cast<char>(i * 131 + i / 4096);
    // Each block starts with its own number: a block lost, doubled or moved shows.
    auto stamp = [&](DWORD n) { memcpy(&block[0], &n, sizeof n); };
    HANDLE file = CreateFileA(staged.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD blocks = 0;
    for (const double start = NowMs(); blocks < kMostBlocks && NowMs() - start < kWriteMs; ++blocks) {
        stamp(blocks);
        DWORD put = 0;
        ASSERT_TRUE(WriteFile(file, block.data(), kBlock, &put, nullptr) && put == kBlock);
    }
    CloseHandle(file);

    Installer run;
    HWND welcome = nullptr, status = nullptr;
    ASSERT_TRUE(Open(run, kContinueButton, kInstallStatus, &welcome, &status, QB_PRODUCT_EXE));
    PostClick(status, kInstallButton);
    const long long whole = 1LL * blocks * kBlock;
    double slowest = 0;
    int answeredMidCopy = 0;
    std::vector<long long> grown;  // by how much the copy grew while each question asked mid-copy waited
    bool longShown = false;        // from then on, a copy under a fresh name is the long file's
    MessageBoxSeen box;
    while (!box.box && WaitForExit(run, 0) == STILL_ACTIVE) {
        const long long before = longShown ? FreshCopySize() : -1;
        const double asked = NowMs();
        const std::string progress = WindowText(GetDlgItem(status, kProgressBox));
        slowest = std::max(slowest, NowMs() - asked);
        const long long after = FreshCopySize();
        if (before >= 0) {
            // No copy under the fresh name any more: it landed while the question waited.
            grown.push_back((after < 0 ? whole : after) - before);
            if (after >= 0 && after < whole) ++answeredMidCopy;
        }
        longShown = longShown || progress == kLong;
        Sleep(25);  // more often than asked: a busy machine copies fewer megabytes in the time
        box = WaitForMessageBox(run, 0);
    }
    ASSERT_TRUE(box.box);
    EXPECT_EQ(box.text, kInstalled);
    AnswerMessageBox(box.box);
    EXPECT_EQ(WaitForExit(run), 0u);
    const std::string copied = " copying " + std::to_string(blocks) + " MiB; the slowest answer took " +
                               std::to_string(static_cast<int>(slowest)) + " ms";
    EXPECT_GE(answeredMidCopy, 3) << "answers while the copy was partly written," << copied;
    ASSERT_FALSE(grown.empty()) << "no question asked during the copy," << copied;
    std::nth_element(grown.begin(), grown.begin() + grown.size() / 2, grown.end());
    EXPECT_LT(grown[grown.size() / 2], whole / 10) << "the copy's median growth while a question waited," << copied;

    file = CreateFileA((std::string(kFolder) + "\\" + kLong).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                       nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::string got(kBlock, '\0');
    DWORD n = 0, read = 0;
    for (; ReadFile(file, &got[0], kBlock, &read, nullptr) && read == kBlock; ++n) {
        stamp(n);
        if (got != block) break;
    }
    CloseHandle(file);
    EXPECT_EQ(n, blocks) << "the copy's blocks as written, in order, and no more";
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(FolderEntries(kStaging), std::vector<std::string>{kLong}) << "the other staged copies deleted";
}

// (a) With the install folder not made (its parent is missing, a tolerated failure) and the first
// staged file missing too, the missing file decides, as a copy opens its source first: the
// general failure's boxes, not the folder's. (b) A run refused after it made the record file,
// where there was none (a file stands at the folder's name), leaves no record file; a record
// file that was there has its bytes back.
TEST_F(WindowsDuringTheWork, AMissingStagedFileDecidesAndARecordMadeForNothingGoes) {
    const struct {
        const char* what;
        const char* tail;
        bool stagedFileMissing;
        bool fileAtTheFolder;
        const char* recordBefore;  // nullptr: none
        std::vector<std::string> boxes;
        const char* recordAfter;   // nullptr: none
    } cases[] = {
        {"(a) a missing staged file, no folder", "c:\\nowhere\\q", true, false, nullptr, {kSomeProblem, kFreeSupport},
         "c:\\nowhere\\q\r"},
        {"(b) a record made for nothing", "", false, true, nullptr, {kFolderDepth}, nullptr},
        {"(b) a record that was there", "", false, true, "c:\\older\\record\rmore", {kFolderDepth},
         "c:\\older\\record\rmore"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSandbox();
        StageProduct();
        if (c.stagedFileMissing) RemoveTree(std::string(kStaging) + "\\qb.exe");
        CanarySet canaries;
        if (c.fileAtTheFolder) canaries.Plant(kFolder);
        if (c.recordBefore) WriteFileBytes(kRecord, c.recordBefore);
        const std::vector<std::string> staged = FolderEntries(kStaging);

        Installer run;
        HWND welcome = nullptr, status = nullptr;
        ASSERT_TRUE(Open(run, kContinueButton, kInstallStatus, &welcome, &status, "c:\\zarvo\\temp\\QBinstaller100.exe",
                         c.tail));
        PostClick(status, kInstallButton);
        std::vector<std::string> boxes;
        HWND last = nullptr;
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            MessageBoxSeen box = WaitForMessageBox(run, kPatienceMs, last);
            if (!box.box) break;
            boxes.push_back(box.text);
            AnswerMessageBox(box.box);
            last = box.box;
        }
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(WaitForExit(run), 0u);
        bool recordThere = false;
        const std::string record = ReadFileBytes(kRecord, &recordThere);
        EXPECT_EQ(recordThere, c.recordAfter != nullptr);
        if (c.recordAfter) EXPECT_EQ(record, c.recordAfter);
        EXPECT_FALSE(FolderExists("c:\\nowhere"));
        EXPECT_EQ(FolderEntries(kStaging), staged) << "nothing copied or deleted";
        canaries.ExpectIntact();
    }
}
