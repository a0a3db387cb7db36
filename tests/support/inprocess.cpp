/*
 * Drives the product's dialogs from inside a test. A thread CBT hook answers and records message
 * boxes, subclassing records the texts a control is given, and one-shot thread timers run test
 * steps once a modal loop dispatches them. The shutdown-reason calls are swapped for recorders.
 * Each hook, window procedure and callback reaches its object through a file-level global, so only
 * one MessageBoxAnswerer and one ShutdownReasonRecorder can be live at a time.
 */
#include "support/inprocess.h"

#include <map>

#include "ui/dialog_layer.h"

static MessageBoxAnswerer* gAnswerer = nullptr;
static HHOOK gHook = nullptr;
// The box last answered. HCBT_ACTIVATE fires on every activation, so a box that is activated again
// before it closes is still recorded and answered only once.
static HWND gLastBox = nullptr;

static LRESULT CALLBACK AnswerBoxes(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && gAnswerer) {
        HWND box = reinterpret_cast<HWND>(wParam);
        char cls[32] = {};
        GetClassNameA(box, cls, sizeof cls);
        HWND textControl = GetDlgItem(box, 0xFFFF);
        // Only windows of the dialog class that also carry this text control count as message
        // boxes; other dialogs of the thread pass untouched.
        if (lstrcmpiA(cls, "#32770") == 0 && textControl && box != gLastBox) {
            gLastBox = box;
            SeenBox seen;
            // Caption and text are cut to 1023 characters.
            char buffer[1024] = {};
            GetWindowTextA(box, buffer, sizeof buffer);
            seen.caption = buffer;
            GetWindowTextA(textControl, buffer, sizeof buffer);
            seen.text = buffer;
            gAnswerer->boxes.push_back(seen);
            if (gAnswerer->onBox) gAnswerer->onBox(seen);
            // Posted, not sent: the box gets IDOK only once its own loop runs again, after this
            // hook has returned.
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
    }
    // Every hook event is passed on, handled or not.
    return CallNextHookEx(gHook, code, wParam, lParam);
}

MessageBoxAnswerer::MessageBoxAnswerer() {
    gAnswerer = this;
    // Cleared, so that a new box reusing the handle value of an earlier test's box is not skipped.
    gLastBox = nullptr;
    gHook = SetWindowsHookExA(WH_CBT, AnswerBoxes, nullptr, GetCurrentThreadId());
}

MessageBoxAnswerer::~MessageBoxAnswerer() {
    UnhookWindowsHookEx(gHook);
    gHook = nullptr;
    gAnswerer = nullptr;
}

std::vector<std::string> BoxTexts(const std::vector<SeenBox>& boxes) {
    std::vector<std::string> texts;
    for (const SeenBox& b : boxes) texts.push_back(b.text);
    return texts;
}

static std::map<HWND, TextRecorder*> gRecorders;

static LRESULT CALLBACK RecordText(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Looked up by window, so one procedure serves every subclassed control.
    TextRecorder* r = gRecorders[window];
    if (message == WM_SETTEXT && lParam) r->texts.push_back(reinterpret_cast<const char*>(lParam));
    // Every message, WM_SETTEXT included, still reaches the saved procedure, so the control goes
    // on showing the text.
    return CallWindowProcA(r->original, window, message, wParam, lParam);
}

TextRecorder::TextRecorder(HWND c) : control(c) {
    gRecorders[control] = this;
    // SetWindowLongPtrA returns the procedure it replaced; the destructor puts it back.
    original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordText)));
}

TextRecorder::~TextRecorder() {
    // A control already destroyed has nothing to restore; its map entry goes either way.
    if (IsWindow(control)) SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    gRecorders.erase(control);
}

static std::map<UINT_PTR, std::function<void()>> gActions;

static void CALLBACK RunAction(HWND, UINT, UINT_PTR id, DWORD) {
    // Killing the timer first makes it one-shot; otherwise it would fire again every 10 ms.
    KillTimer(nullptr, id);
    // Copied before the erase, which destroys the stored function. The action may itself call
    // WhenRunning and change the map.
    std::function<void()> action = gActions[id];
    gActions.erase(id);
    action();
}

void WhenRunning(std::function<void()> action) {
    // With no window, the system picks the id, and the id keys the action.
    UINT_PTR id = SetTimer(nullptr, 0, 10, RunAction);
    gActions[id] = action;
}

struct FindData {
    const char* caption;
    HWND found;
};

static BOOL CALLBACK MatchCaption(HWND window, LPARAM lParam) {
    FindData* data = reinterpret_cast<FindData*>(lParam);
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    if (lstrcmpA(text, data->caption) == 0) {
        data->found = window;
        // FALSE ends the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}

HWND FindOwnWindow(const char* caption) {
    FindData data = {caption, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), MatchCaption, reinterpret_cast<LPARAM>(&data));
    return data.found;
}

void Click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

std::string ControlText(HWND dialog, int id) {
    char text[1024] = {};
    GetWindowTextA(GetDlgItem(dialog, id), text, sizeof text);
    return text;
}

static ShutdownReasonRecorder* gReasons = nullptr;

static BOOL WINAPI RecordReason(HWND dialog, LPCWSTR reason) {
    char text[MAX_STR_BLOCKREASON] = {};
    WideCharToMultiByte(CP_ACP, 0, reason, -1, text, sizeof text, nullptr, nullptr);
    gReasons->events.emplace_back(dialog, text);
    return TRUE;
}

static BOOL WINAPI RecordWithdrawal(HWND dialog) {
    gReasons->events.emplace_back(dialog, "(withdrawn)");
    return TRUE;
}

ShutdownReasonRecorder::ShutdownReasonRecorder() {
    gReasons = this;
    // From here on, the dialogs' calls through these pointers land in the recorders instead of the
    // system.
    GiveShutdownReason = RecordReason;
    WithdrawShutdownReason = RecordWithdrawal;
}

ShutdownReasonRecorder::~ShutdownReasonRecorder() {
    GiveShutdownReason = ShutdownBlockReasonCreate;
    WithdrawShutdownReason = ShutdownBlockReasonDestroy;
    gReasons = nullptr;
}

std::vector<std::string> ShutdownReasonRecorder::Of(HWND dialog) const {
    std::vector<std::string> texts;
    for (const auto& e : events)
        if (e.first == dialog) texts.push_back(e.second);
    return texts;
}

// Sent synchronously, so the result is the dialog's own answer.
LRESULT AnswerToLogOff(HWND dialog) { return SendMessageA(dialog, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF); }
