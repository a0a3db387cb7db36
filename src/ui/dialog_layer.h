// The dialog layer: dialogs built at run time from in-memory templates, controls by
// kind, control colours and fonts, the per-dialog callback and the polling modal loop.
#pragma once
#include <windows.h>
#include <stdint.h>

enum ControlKind { DialogRecordKind = 0, Label = 1, PushButton = 2, TextBox = 3 };

// (dialog, message, wParam, lParam) -> 0 meaning not handled.
typedef INT_PTR(CALLBACK* DialogCallback)(HWND, UINT, WPARAM, LPARAM);

// Colours: COLORREF values, or one of these.
const LONG kSystemColor = -1;
const LONG kTransparent = -2;  // background only
const LONG kColorNotSet = -3;

const DWORD kDefaultDialogStyle =
    WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_NOFAILCREATE | DS_3DLOOK;

// WindowRecord flags.
const DWORD kRecordDialogUnits = 0x0001;
const DWORD kRecordModal = 0x0400;
const DWORD kRecordEnding = 0x0800;  // CloseDialog is under way: later requests are ignored
const DWORD kRecordControl = 0x2000;
const DWORD kRecordDialog = 0x4000;

struct WindowRecord {
    WindowRecord* next;
    HWND window;
    HWND parent;  // a dialog's owner, a control's dialog
    DWORD flags;
    int showCommand;
    HFONT font;
    DialogCallback callback;
    int32_t* result;
    HBRUSH brush;
    LONG background;
    LONG textColor;
    ControlKind kind;
    DWORD style;
};

// The template font every dialog names, and through it the size of a dialog unit.
struct DialogFontSetting {
    const char* face;
    int points;
};
extern const DialogFontSetting DefaultDialogFont;  // "MS Sans Serif", 8 points

// The layer's per-thread state: the thread's current template font, DefaultDialogFont
// until set. Start-up allocates it; false when it cannot be allocated. A thread without it
// (a test, say) gets DefaultDialogFont.
bool AllocDialogThreadState();
void ReleaseDialogThreadState();
DialogFontSetting TemplateFont();
void SetTemplateFont(const DialogFontSetting& font);  // does nothing without the state
void SetDialogLayerInstance(HINSTANCE instance);

extern volatile LONG OpenDialogCount;
extern HWND ActiveDialog;

// The dialog in which a work runs (an install or a removal), from the press that starts it
// until its outcome box has been answered; 0 at rest. The work sets it. Meanwhile no other
// dialog of the layer takes a command, not even the system close command: the work pumps
// every window's messages, and a press there would open a dialog inside the work, or take a
// window away while the work goes on. The work's own dialog keeps its callback's rules.
extern HWND WorkDialog;

// While a work changes files, the session's end waits for it: every dialog of the layer
// answers WM_QUERYENDSESSION FALSE, and carries the reason for Windows to show, the text of
// the work's status box as it changes. The work holds it from its start until it has let go
// of its files, before its first box: a box waits for the user, with nothing left to protect.
void HoldSessionEnd(HWND dialog, int statusBox);
void ReleaseSessionEnd();
bool SessionEndHeld();
// How Windows is given the reason and relieved of it: the system's own calls, unless a test
// records them in their place (this Wine has them only as stubs that fail).
extern decltype(&ShutdownBlockReasonCreate) GiveShutdownReason;
extern decltype(&ShutdownBlockReasonDestroy) WithdrawShutdownReason;

// The in-memory template NewDialog creates a dialog from: no controls, no menu, the
// predefined class, a blank title and the template font. Returns its length in bytes.
const size_t kDialogTemplateSize = 512;
size_t MakeDialogTemplate(BYTE* buffer, DWORD style, DWORD exStyle, int x, int y, int width,
                          int height);
HWND NewDialog(HWND owner, const char* caption, int x, int y, int width, int height,
               DWORD style, DWORD exStyle);
HWND AddControl(HWND dialog, ControlKind kind, int id, const char* text, int x, int y,
                int width, int height, DWORD style, DWORD exStyle);
void SetControlColor(HWND dialog, int id, LONG textColor, LONG backgroundColor);
HFONT MakeDialogFont(const char* face, int points, int weight);
void SetControlFont(HWND dialog, int id, HFONT font);
void ShowDialogModal(HWND dialog, DialogCallback callback, int32_t& result);
void CloseDialog(HWND dialog, int32_t result);
HWND ControlHandle(HWND dialog, int id);
void SetControlText(HWND dialog, int id, const char* text);
INT_PTR CALLBACK DialogLayerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The system close command (Alt+F4), which the layer ends a dialog on by default.
bool IsCloseCommand(UINT message, WPARAM wParam);

// A copy of the record of a window, for inspection; false when it has none.
bool LookupWindowRecord(HWND window, WindowRecord* copy);
