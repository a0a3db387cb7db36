// Message boxes and one-message pumping, in this process.
#include <gtest/gtest.h>

#include <vector>

#include "support/inprocess.h"
#include "support/sandbox.h"
#include "ui/dialog_layer.h"
#include "ui/message.h"

namespace {

// Number of WM_COMMAND messages from control 1101 that CountClicks has seen; each test that reads
// it sets it to 0 first.
int gClicks = 0;

// Dialog procedure that counts presses of control 1101 and returns 0 for every message, leaving
// all handling to the dialog's default processing.
INT_PTR CALLBACK CountClicks(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && LOWORD(wParam) == 1101) ++gClicks;
    return 0;
}

}  // namespace

TEST(ShowMessage, AnEmptyCaptionShowsTheDefaultWord) {
    EnterSandboxDrive();
    // The answerer records each box that comes up, in order, and every box here returns IDOK
    // without a press from the test.
    MessageBoxAnswerer answerer;
    EXPECT_EQ(ShowMessage("first", 0, ""), IDOK);
    EXPECT_EQ(ShowMessage("second", 0, "Own caption"), IDOK);
    ASSERT_EQ(answerer.boxes.size(), 2u);
    EXPECT_EQ(answerer.boxes[0].caption, "Quorbel");
    EXPECT_EQ(answerer.boxes[0].text, "first");
    EXPECT_EQ(answerer.boxes[1].caption, "Own caption");
}

TEST(ShowMessage, TheDialogBehindAnOpenBoxStillTakesClicks) {
    HWND dialog = NewDialog(nullptr, "behind", 0, 0, 100, 60, 0, 0);
    AddControl(dialog, PushButton, 1101, "press", 5, 5, 40, 14, 0, 0);
    int32_t result = 0;
    gClicks = 0;
    MessageBoxAnswerer answerer;
    // The click is posted only once the box is up, so it can be delivered only by a loop running
    // while the box is open; a count of 1 shows the dialog behind it still took the press.
    answerer.onBox = [&](const SeenBox&) { PostMessageA(ControlHandle(dialog, 1101), BM_CLICK, 0, 0); };
    // The body runs while ShowDialogModal below holds the dialog open, and its CloseDialog is what
    // lets ShowDialogModal return.
    WhenRunning([&] {
        ShowMessage("box in front", 0, "");
        CloseDialog(dialog, 0);
    });
    ShowDialogModal(dialog, CountClicks, result);
    EXPECT_EQ(gClicks, 1);
}

TEST(PumpOneMessage, HandlesOneMessageAndRoutesKeysThroughTheActiveDialog) {
    HWND dialog = NewDialog(nullptr, "pump", 0, 0, 100, 60, 0, 0);
    HWND first = AddControl(dialog, PushButton, 1101, "one", 5, 5, 40, 14, 0, 0);
    HWND second = AddControl(dialog, PushButton, 1102, "two", 50, 5, 40, 14, 0, 0);
    int32_t result = 0;
    HWND focusAfterTab = nullptr;
    LONG countSeen = -1;
    WhenRunning([&] {
        SetFocus(first);
        // Empties the queue first, so the only message PumpOneMessage can take is the Tab posted
        // next.
        MSG drain;
        while (PeekMessageA(&drain, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&drain);
        PostMessageA(first, WM_KEYDOWN, VK_TAB, 0);
        countSeen = PumpOneMessage(25);
        focusAfterTab = GetFocus();
        CloseDialog(dialog, 0);
    });
    // Read before the dialog opens; the value PumpOneMessage returned inside the dialog must equal
    // it.
    LONG before = OpenDialogCount;
    ShowDialogModal(dialog, CountClicks, result);
    EXPECT_EQ(focusAfterTab, second) << "Tab went through IsDialogMessageA of the active dialog";
    EXPECT_EQ(countSeen, before);
}

namespace {

// Every duration given to the Pause seam, in call order, while RecordPause is installed.
std::vector<DWORD> gPauses;
void RecordPause(DWORD milliseconds) { gPauses.push_back(milliseconds); }

}  // namespace

// With nothing waiting the pump pauses, through the one seam, for the time asked; with a
// message waiting it handles that instead and does not pause. SleepMilliseconds pauses
// through the same seam.
TEST(PumpOneMessage, PausesThroughTheSeamOnlyWhenNothingWaits) {
    HWND window = NewDialog(nullptr, "pump pause", 0, 0, 50, 30, 0, 0);
    ASSERT_TRUE(window);
    MSG drain;
    while (PeekMessageA(&drain, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&drain);

    // The real pause is put back before any expectation runs, so later tests wait for real.
    const PauseFunction realPause = Pause;
    gPauses.clear();
    Pause = RecordPause;
    PostMessageA(window, WM_NULL, 0, 0);
    LONG count = PumpOneMessage(25);
    // A PM_NOREMOVE peek that finds nothing for the window shows the posted WM_NULL was taken.
    const bool handled = !PeekMessageA(&drain, window, 0, 0, PM_NOREMOVE);
    const std::vector<DWORD> afterWaiting = gPauses;
    PumpOneMessage(25);
    PumpOneMessage(1000);
    SleepMilliseconds(500);
    Pause = realPause;

    EXPECT_TRUE(handled) << "the waiting message was taken";
    EXPECT_TRUE(afterWaiting.empty()) << "no pause while a message waited";
    // Each of the three later calls found nothing waiting: 25 and 1000 come from the pumps, and
    // 500 from SleepMilliseconds.
    EXPECT_EQ(gPauses, (std::vector<DWORD>{25, 1000, 500}));
    EXPECT_EQ(count, OpenDialogCount);
    DestroyWindow(window);
}

namespace {

// SendMessageTimeoutA blocks this thread until the window's thread answers or 60000 ms pass, so
// the thread ends only once the message is answered or the wait runs out.
DWORD WINAPI SendNull(LPVOID window) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(static_cast<HWND>(window), WM_NULL, 0, 0, SMTO_NORMAL, 60000, &ignored);
    return 0;
}

}  // namespace

// Between two chunks of a copy: a message sent from another thread is answered and one posted
// message handled, and nothing is waited for, not even with nothing left.
TEST(AnswerWaitingMessages, AnswersWhatWaitsAndNeverPauses) {
    HWND window = NewDialog(nullptr, "answer", 0, 0, 50, 30, 0, 0);
    ASSERT_TRUE(window);
    MSG drain;
    while (PeekMessageA(&drain, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&drain);

    HANDLE sender = CreateThread(nullptr, 0, SendNull, window, 0, nullptr);
    ASSERT_TRUE(sender);
    // The high word of GetQueueStatus shows what is in the queue now, so the loop waits, up to
    // 10000 ms in 5 ms steps, until the sent message has arrived.
    for (int waited = 0; !(GetQueueStatus(QS_SENDMESSAGE) & (QS_SENDMESSAGE << 16)) && waited < 10000; waited += 5)
        Sleep(5);
    // Two posted messages, so that after one call exactly one should be left.
    PostMessageA(window, WM_NULL, 0, 0);
    PostMessageA(window, WM_NULL, 0, 0);

    const PauseFunction realPause = Pause;
    gPauses.clear();
    Pause = RecordPause;
    AnswerWaitingMessages();
    const bool answered = WaitForSingleObject(sender, 5000) == WAIT_OBJECT_0;
    // The first peek removes one message; the second finding nothing proves exactly one was left.
    const bool oneLeft = PeekMessageA(&drain, window, 0, 0, PM_REMOVE) && !PeekMessageA(&drain, window, 0, 0, PM_REMOVE);
    // With the queue now empty, this call must still return without pausing.
    AnswerWaitingMessages();
    Pause = realPause;

    EXPECT_TRUE(answered) << "the sent message was answered";
    EXPECT_TRUE(oneLeft) << "one posted message taken, the other left";
    EXPECT_TRUE(gPauses.empty());
    CloseHandle(sender);
    DestroyWindow(window);
}
