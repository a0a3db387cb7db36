#include "ui/message.h"

#include "ui/dialog_layer.h"

const char* const DefaultMessageCaption = "Quorbel";

static void SystemPause(DWORD milliseconds) { Sleep(milliseconds); }
PauseFunction Pause = SystemPause;

int ShowMessage(const char* text, UINT flags, const char* caption) {
    if (!caption || !*caption) caption = DefaultMessageCaption;
    Sleep(5);
    return MessageBoxA(nullptr, text, caption, flags);
}

// Takes at most one waiting message (answering every message sent meanwhile) and handles it,
// keys through the active dialog; false when none was waiting.
static bool HandleOneMessage() {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
    HWND active = ActiveDialog;
    if (!(active && IsWindow(active) && IsDialogMessageA(active, &msg))) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

LONG PumpOneMessage(DWORD milliseconds) {
    if (!HandleOneMessage()) Pause(milliseconds);
    return OpenDialogCount;
}

void AnswerWaitingMessages() { HandleOneMessage(); }

void SleepMilliseconds(DWORD milliseconds) { Pause(milliseconds); }
