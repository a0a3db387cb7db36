/*
 * Builds dialogs from in-memory templates and keeps one WindowRecord for each dialog or control it
 * makes. The records sit in a process-wide linked list, newest first, guarded by a spin lock, and
 * hold the parent, flags, font, colours, brush, callback and result slot. NewDialog and AddControl
 * create the windows and insert their records, and SetControlColor shares one solid brush among
 * records with the same background. DialogLayerProc routes messages to a record's callback and
 * frees a dialog's records on WM_NCDESTROY. ShowDialogModal installs the callback and runs a
 * polling loop until the window is gone, and CloseDialog writes the result through the stored
 * pointer and destroys the window.
 */
#include "ui/dialog_layer.h"

#include <stdlib.h>
#include <string.h>

// Used when the calling thread has no font of its own in the thread slot.
const DialogFontSetting DefaultDialogFont = {"MS Sans Serif", 8};

// Raised on WM_INITDIALOG and lowered on WM_DESTROY in DialogLayerProc.
volatile LONG OpenDialogCount = 0;
HWND ActiveDialog = 0;
// While nonzero, WM_COMMAND and close commands sent to any other dialog are swallowed in
// DialogLayerProc, before they reach a callback.
HWND WorkDialog = 0;

// Held in variables, so GiveReason and ReleaseSessionEnd call whatever these point to.
decltype(&ShutdownBlockReasonCreate) GiveShutdownReason = ShutdownBlockReasonCreate;
decltype(&ShutdownBlockReasonDestroy) WithdrawShutdownReason = ShutdownBlockReasonDestroy;

static HINSTANCE gInstance = 0;
static DWORD gThreadSlot = TLS_OUT_OF_INDEXES;
static WindowRecord* gRecords = nullptr;  // newest first
// 0 when free, -1 while held.
static volatile LONG gRecordLock = 0;

void SetDialogLayerInstance(HINSTANCE instance) { gInstance = instance; }

// Only the calling thread gets a font. On any other thread TlsGetValue gives null, so TemplateFont
// returns the default there and SetTemplateFont does nothing. On failure the slot is left at
// TLS_OUT_OF_INDEXES.
bool AllocDialogThreadState() {
    gThreadSlot = TlsAlloc();
    if (gThreadSlot == TLS_OUT_OF_INDEXES) return false;
    DialogFontSetting* font = static_cast<DialogFontSetting*>(malloc(sizeof(DialogFontSetting)));
    if (!font) {
        TlsFree(gThreadSlot);
        gThreadSlot = TLS_OUT_OF_INDEXES;
        return false;
    }
    *font = DefaultDialogFont;
    TlsSetValue(gThreadSlot, font);
    return true;
}

void ReleaseDialogThreadState() {
    if (gThreadSlot == TLS_OUT_OF_INDEXES) return;
    // Frees the calling thread's font only.
    free(TlsGetValue(gThreadSlot));
    TlsFree(gThreadSlot);
    gThreadSlot = TLS_OUT_OF_INDEXES;
}

static DialogFontSetting* ThreadFont() {
    if (gThreadSlot == TLS_OUT_OF_INDEXES) return nullptr;
    return static_cast<DialogFontSetting*>(TlsGetValue(gThreadSlot));
}

DialogFontSetting TemplateFont() {
    const DialogFontSetting* font = ThreadFont();
    return font ? *font : DefaultDialogFont;
}

void SetTemplateFont(const DialogFontSetting& font) {
    if (DialogFontSetting* current = ThreadFont()) *current = font;
}

static HINSTANCE Instance() {
    // Falls back to the executable's own module when no instance was set.
    if (!gInstance) gInstance = GetModuleHandleA(nullptr);
    return gInstance;
}

// The lock is held for one list walk only and never across a call into Windows: a
// message sent from inside would re-enter the layer on this same thread.
static void Lock() {
    // InterlockedExchange returns the previous value, so the loop spins until it finds the lock
    // free (0) and has taken it.
    while (InterlockedExchange(&gRecordLock, -1) != 0) {
    }
}
static void Unlock() { InterlockedExchange(&gRecordLock, 0); }

static WindowRecord* FindLocked(HWND window) {
    for (WindowRecord* r = gRecords; r; r = r->next)
        if (r->window == window) return r;
    return nullptr;
}

// The record is copied out under the lock, so callers read a snapshot without holding it. A null
// copy just tests whether the window is registered.
bool LookupWindowRecord(HWND window, WindowRecord* copy) {
    Lock();
    WindowRecord* r = FindLocked(window);
    if (r && copy) *copy = *r;
    Unlock();
    return r != nullptr;
}

// A new record, no colours set and no callback yet, at the head of the list.
static void InsertRecord(HWND window, HWND parent, DWORD flags, int showCommand, HFONT font,
                         ControlKind kind, DWORD style) {
    // calloc leaves the brush, callback, result and next pointers zero. Out of memory, the window
    // stays unregistered, and lookups treat it as unknown.
    WindowRecord* r = static_cast<WindowRecord*>(calloc(1, sizeof(WindowRecord)));
    if (!r) return;
    r->window = window;
    r->parent = parent;
    r->flags = flags;
    r->showCommand = showCommand;
    r->font = font;
    r->background = kColorNotSet;
    r->textColor = kColorNotSet;
    r->kind = kind;
    r->style = style;
    Lock();
    r->next = gRecords;
    gRecords = r;
    Unlock();
}

// A brush stays while any remaining record has the same background colour with a brush.
static bool BrushStillUsed(LONG background) {
    bool used = false;
    Lock();
    for (WindowRecord* r = gRecords; r && !used; r = r->next)
        used = r->brush && r->background == background;
    Unlock();
    return used;
}

static void ReleaseBrush(HBRUSH brush, LONG background) {
    if (brush && !BrushStillUsed(background)) DeleteObject(brush);
}

// Unlinks the first record that matches (a control of dialog, or dialog itself).
static WindowRecord* UnlinkOne(HWND dialog, bool control) {
    Lock();
    WindowRecord** link = &gRecords;
    WindowRecord* found = nullptr;
    for (; *link; link = &(*link)->next) {
        WindowRecord* r = *link;
        bool match = control ? ((r->flags & kRecordControl) && r->parent == dialog)
                             : r->window == dialog;
        if (match) {
            *link = r->next;
            found = r;
            break;
        }
    }
    Unlock();
    return found;
}

// The controls' records go first, then the dialog's own, one at a time, so that a brush
// shared within the dialog is deleted with the last record that uses it.
static void FreeRecord(WindowRecord* r) {
    ReleaseBrush(r->brush, r->background);
    free(r);
}

static void FreeDialogRecords(HWND dialog) {
    while (WindowRecord* r = UnlinkOne(dialog, true)) FreeRecord(r);
    if (WindowRecord* r = UnlinkOne(dialog, false)) FreeRecord(r);
}

// The layer's dialogs that exist, newest first, as many as fit; a run has a handful.
const int kMaxDialogs = 32;
// The lock covers only the copying of handles, so callers may call into Windows with the result.
static int ExistingDialogs(HWND (&dialogs)[kMaxDialogs]) {
    int count = 0;
    Lock();
    for (WindowRecord* r = gRecords; r && count < kMaxDialogs; r = r->next)
        if (r->flags & kRecordDialog) dialogs[count++] = r->window;
    Unlock();
    return count;
}

static int ShowCommandFor(DWORD style) {
    if (style & WS_MAXIMIZE) return SW_SHOWMAXIMIZED;
    if (style & WS_MINIMIZE) return SW_MINIMIZE;
    return SW_SHOW;
}

// After the DLGTEMPLATE come four WORDs (menu 0, class 0, title " " and its terminator), then the
// point size, the face widened byte by byte, and a terminator. Returns the bytes used. For "MS
// Sans Serif" (13 chars), that is 18 + (4 + 1 + 13 + 1) × 2 = 56.
size_t MakeDialogTemplate(BYTE* buffer, DWORD style, DWORD exStyle, int x, int y, int width,
                          int height) {
    // DLGTEMPLATE, no menu, the predefined dialog class, a blank title, then the font.
    memset(buffer, 0, kDialogTemplateSize);
    DLGTEMPLATE* t = reinterpret_cast<DLGTEMPLATE*>(buffer);
    t->style = style;
    t->dwExtendedStyle = exStyle;
    t->cdit = 0;
    t->x = static_cast<short>(x);
    t->y = static_cast<short>(y);
    t->cx = static_cast<short>(width);
    t->cy = static_cast<short>(height);
    WORD* w = reinterpret_cast<WORD*>(buffer + sizeof(DLGTEMPLATE));
    // Stops the face one WORD short of the buffer's end, so its terminator always fits.
    WORD* end = reinterpret_cast<WORD*>(buffer + kDialogTemplateSize) - 1;
    *w++ = 0;
    *w++ = 0;
    *w++ = L' ';
    *w++ = 0;
    const DialogFontSetting font = TemplateFont();
    *w++ = static_cast<WORD>(font.points);
    for (const char* f = font.face; *f && w < end; ++f)
        *w++ = static_cast<unsigned char>(*f);
    *w++ = 0;
    return reinterpret_cast<BYTE*>(w) - buffer;
}

HWND NewDialog(HWND owner, const char* caption, int x, int y, int width, int height,
               DWORD style, DWORD exStyle) {
    if (style == 0) style = kDefaultDialogStyle;
    // Always the template font; hidden until shown, never system-modal.
    style = (style | DS_SETFONT | DS_NOFAILCREATE | DS_3DLOOK) & ~(WS_VISIBLE | DS_SYSMODAL);

    // A dialog template must be DWORD-aligned.
    alignas(4) BYTE buffer[kDialogTemplateSize];
    MakeDialogTemplate(buffer, style, exStyle, x, y, width, height);
    const DLGTEMPLATE* t = reinterpret_cast<const DLGTEMPLATE*>(buffer);
    // The record is inserted only after creation, so the WM_INITDIALOG sent here finds no record
    // and reaches no callback. ShowDialogModal sends the callback its own WM_INITDIALOG.
    HWND dialog = CreateDialogIndirectParamA(Instance(), t, owner, DialogLayerProc, 0);
    SetWindowTextA(dialog, caption);
    if (dialog)
        InsertRecord(dialog, owner, kRecordDialog | kRecordDialogUnits, ShowCommandFor(style),
                     reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)),
                     DialogRecordKind, style);
    return dialog;
}

struct KindRow {
    const char* windowClass;
    DWORD defaultStyle;
    DWORD alwaysAdded;
};
// Rows are indexed by ControlKind value. AddControl only reads rows for kinds from Label to
// TextBox.
static const KindRow kKinds[] = {
    {nullptr, 0, 0},
    {"STATIC", WS_CHILD | WS_VISIBLE | SS_LEFT, WS_CHILD | WS_VISIBLE},
    {"BUTTON", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, WS_CHILD | WS_VISIBLE},
    {"EDIT", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, WS_CHILD | WS_VISIBLE},
};

HWND AddControl(HWND dialog, ControlKind kind, int id, const char* text, int x, int y,
                int width, int height, DWORD style, DWORD exStyle) {
    WindowRecord dialogRecord;
    if (kind < Label || kind > TextBox) return 0;
    // Controls go only on windows this layer registered as dialogs.
    if (!LookupWindowRecord(dialog, &dialogRecord) || !(dialogRecord.flags & kRecordDialog))
        return 0;

    // MapDialogRect turns dialog units into pixels with the dialog's font, so both corners are
    // converted and the pixel size is derived from them.
    RECT rc = {x, y, x + width, y + height};  // corners are converted, not the size
    MapDialogRect(dialog, &rc);

    const KindRow& row = kKinds[kind];
    // A style of 0 takes the row's default. Any style still gets WS_CHILD | WS_VISIBLE added
    // below.
    if (style == 0) {
        style = row.defaultStyle;
        if (kind == TextBox) {  // a sunken edge instead of a line border
            style &= ~static_cast<DWORD>(WS_BORDER);
            exStyle |= WS_EX_CLIENTEDGE;
        }
    }
    style |= row.alwaysAdded;

    HWND control = CreateWindowExA(exStyle, row.windowClass, text, style, rc.left, rc.top,
                                   rc.right - rc.left, rc.bottom - rc.top, dialog,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   Instance(), nullptr);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(dialogRecord.font), TRUE);
    if (control)
        InsertRecord(control, dialog, kRecordControl | kRecordDialogUnits, SW_SHOW,
                     dialogRecord.font, kind, style);
    return control;
}

void SetControlColor(HWND dialog, int id, LONG textColor, LONG backgroundColor) {
    // A negative colour means the system colour. Any other colour keeps only its low 24 RGB bits,
    // e.g. 0x01FF0000 becomes 0xFF0000. Only the background keeps kTransparent, and only a
    // background of 0 or more gets a brush.
    LONG text = textColor < 0 ? kSystemColor : (textColor & 0xFFFFFF);
    LONG back = backgroundColor == kTransparent ? kTransparent
              : backgroundColor < 0             ? kSystemColor
                                                : (backgroundColor & 0xFFFFFF);
    HWND control = ControlHandle(dialog, id);
    WindowRecord old;
    if (!LookupWindowRecord(control, &old)) return;

    HBRUSH brush = nullptr;
    if (back >= 0) {
        Lock();
        // Reuses a brush of the same colour from any record, so each colour has one brush.
        for (WindowRecord* r = gRecords; r && !brush; r = r->next)
            if (r->brush && r->background == back) brush = r->brush;
        Unlock();
        if (!brush) brush = CreateSolidBrush(static_cast<COLORREF>(back));
        // If no brush could be made, the control falls back to system colours.
        if (!brush) back = kSystemColor;
    }
    Lock();
    if (WindowRecord* r = FindLocked(control)) {
        r->brush = brush;
        r->textColor = text;
        r->background = back;
    }
    Unlock();
    // The old brush is released only after the new state is stored, so BrushStillUsed sees the
    // current records. A brush kept by this control is never released.
    if (old.brush != brush) ReleaseBrush(old.brush, old.background);
}

HFONT MakeDialogFont(const char* face, int points, int weight) {
    HDC screen = GetDC(nullptr);
    int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);

    LOGFONTA font = {};
    // A negative height asks for a character height. For example, 8 points at 96 dpi gives -(8 ×
    // 96) / 72 = -10.
    font.lfHeight = -(points * pixelsPerInch) / 72;  // truncated toward zero
    font.lfWeight = weight ? weight : FW_NORMAL;
    // Copies at most LF_FACESIZE - 1 characters. The zeroed LOGFONT supplies the terminator.
    for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) font.lfFaceName[i] = face[i];
    return CreateFontIndirectA(&font);
}

void SetControlFont(HWND dialog, int id, HFONT font) {
    // lParam 0: the control is not redrawn now.
    SendMessageA(ControlHandle(dialog, id), WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
}

HWND ControlHandle(HWND dialog, int id) { return GetDlgItem(dialog, id); }

// The hold on the session's end: the work's dialog and its status box, whose text is the reason.
static bool gSessionEndHeld = false;
static HWND gHoldingDialog = 0;
static int gHoldingBox = 0;

// Every dialog of the layer carries the reason: Windows lists each window that refuses.
static void GiveReason(const char* text) {
    wchar_t reason[MAX_STR_BLOCKREASON] = {};
    // The ANSI text is widened and cut to MAX_STR_BLOCKREASON - 1 characters. The zeroed buffer
    // keeps it terminated.
    MultiByteToWideChar(CP_ACP, 0, text, -1, reason, MAX_STR_BLOCKREASON - 1);
    HWND dialogs[kMaxDialogs];
    const int count = ExistingDialogs(dialogs);
    for (int i = 0; i < count; ++i) GiveShutdownReason(dialogs[i], reason);
}

// Records which box is mirrored, and gives its current text at once. Later changes arrive through
// SetControlText.
void HoldSessionEnd(HWND dialog, int statusBox) {
    gSessionEndHeld = true;
    gHoldingDialog = dialog;
    gHoldingBox = statusBox;
    char text[MAX_STR_BLOCKREASON] = {};
    GetWindowTextA(ControlHandle(dialog, statusBox), text, sizeof text);
    GiveReason(text);
}

void ReleaseSessionEnd() {
    if (!gSessionEndHeld) return;
    gSessionEndHeld = false;
    gHoldingDialog = 0;
    HWND dialogs[kMaxDialogs];
    const int count = ExistingDialogs(dialogs);
    // Withdrawn from the dialogs that exist now. Dialogs made during the hold never received the
    // reason.
    for (int i = 0; i < count; ++i) WithdrawShutdownReason(dialogs[i]);
}

bool SessionEndHeld() { return gSessionEndHeld; }

void SetControlText(HWND dialog, int id, const char* text) {
    SetWindowTextA(ControlHandle(dialog, id), text);
    // Keeps the block reason in step with the status box while the hold lasts.
    if (gSessionEndHeld && dialog == gHoldingDialog && id == gHoldingBox) GiveReason(text);
}

void ShowDialogModal(HWND dialog, DialogCallback callback, int32_t& result) {
    WindowRecord record;
    bool hasRecord = LookupWindowRecord(dialog, &record);
    if (callback) {
        // The callback's opening calls, before the dialog is visible.
        callback(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(dialog), 0);
        RECT client = {};
        GetClientRect(dialog, &client);
        int show = hasRecord ? record.showCommand : SW_SHOW;
        // The size type follows the stored show command, so a dialog created maximized reports
        // SIZE_MAXIMIZED to its callback.
        WPARAM sizeType = show == SW_SHOWMAXIMIZED ? SIZE_MAXIMIZED
                        : show == SW_MINIMIZE      ? SIZE_MINIMIZED
                                                   : SIZE_RESTORED;
        callback(dialog, WM_SIZE, sizeType, MAKELPARAM(client.right, client.bottom));
    }

    int showCommand = SW_SHOW;
    Lock();
    WindowRecord* r = FindLocked(dialog);
    if (r) {
        r->callback = callback;
        r->flags |= kRecordModal;
        r->result = &result;
        showCommand = r->showCommand;
    }
    Unlock();
    // An unregistered dialog gets the opening calls but is never shown or looped on.
    if (!r) return;

    HWND owner = reinterpret_cast<HWND>(GetWindowLongPtrA(dialog, GWLP_HWNDPARENT));
    if (owner) {
        // Ends any capture or menu mode in the owner before it is disabled. CloseDialog re-enables
        // it.
        SendMessageA(owner, WM_CANCELMODE, 0, 0);
        EnableWindow(owner, FALSE);
    }
    ShowWindow(dialog, showCommand);

    // Polls rather than blocks: 1 ms of sleep whenever the queue is empty.
    MSG msg;
    for (;;) {
        // The owner gets WM_ENTERIDLE on each empty poll, as it would under a system modal loop.
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (owner)
                SendMessageA(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(dialog));
            Sleep(1);
            continue;
        }
        // A message fetched after the dialog is gone is still dispatched before the loop ends.
        if (!IsWindow(dialog)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            break;
        }
        // IsDialogMessageA handles Tab, Enter and Escape for the dialog. Everything else is
        // dispatched normally.
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (!IsWindow(dialog)) break;
    }
    if (owner) SetFocus(owner);
}

void CloseDialog(HWND dialog, int32_t result) {
    // A dialog is ended once, with the result of the first request: the WM_CLOSE and the
    // destruction messages below re-enter callbacks that may ask again.
    Lock();
    WindowRecord* r = FindLocked(dialog);
    bool ending = r && (r->flags & kRecordEnding);
    if (r) r->flags |= kRecordEnding;
    Unlock();
    // Later requests return at once, so the first result stands.
    if (ending) return;

    // WM_CLOSE passes through DialogLayerProc to the callback before the result is stored.
    SendMessageA(dialog, WM_CLOSE, 0, 0);
    HWND owner = reinterpret_cast<HWND>(GetWindowLongPtrA(dialog, GWLP_HWNDPARENT));
    // EnableWindow returns nonzero when the owner was disabled. Re-enabling it before destruction
    // lets activation return to it.
    bool ownerWasDisabled = owner && EnableWindow(owner, TRUE);
    Lock();
    r = FindLocked(dialog);
    // Written through the int32 reference that ShowDialogModal stored, so this only reaches modal
    // dialogs.
    if (r && r->result) *r->result = result;
    Unlock();
    // If destruction fails, the owner is disabled again and the dialog stays modal.
    if (!DestroyWindow(dialog) && ownerWasDisabled) EnableWindow(owner, FALSE);
}

struct SystemColors {
    int text, background;
};
// WM_CTLCOLORMSGBOX .. WM_CTLCOLORSTATIC
static const SystemColors kControlColors[] = {
    {COLOR_MENUTEXT, COLOR_MENU},          {COLOR_WINDOWTEXT, COLOR_WINDOW},
    {COLOR_WINDOWTEXT, COLOR_WINDOW},      {COLOR_BTNTEXT, COLOR_BTNFACE},
    {COLOR_WINDOWTEXT, COLOR_BTNFACE},     {COLOR_WINDOWTEXT, COLOR_SCROLLBAR},
    {COLOR_WINDOWTEXT, COLOR_BTNFACE},
};

static INT_PTR AnswerControlColor(UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord r;
    if (!LookupWindowRecord(reinterpret_cast<HWND>(lParam), &r)) return FALSE;
    // A control whose colours were never set gets the default handling.
    if (r.textColor == kColorNotSet) return FALSE;
    HDC dc = reinterpret_cast<HDC>(wParam);
    const SystemColors& system = kControlColors[message - WM_CTLCOLORMSGBOX];
    SetTextColor(dc, r.textColor == kSystemColor ? GetSysColor(system.text)
                                                 : static_cast<COLORREF>(r.textColor));
    // An explicit colour returns the shared brush, and a system colour returns the system's brush.
    // Any other background is drawn transparent with the null stock brush.
    if (r.background >= 0) {
        SetBkColor(dc, static_cast<COLORREF>(r.background));
        return reinterpret_cast<INT_PTR>(r.brush);
    }
    if (r.background == kSystemColor) {
        SetBkColor(dc, GetSysColor(system.background));
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(system.background));
    }
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
}

bool IsCloseCommand(UINT message, WPARAM wParam) {
    // The system uses the low four bits of the command itself.
    return message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE;
}

INT_PTR CALLBACK DialogLayerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) InterlockedIncrement(&OpenDialogCount);
    if (message == WM_DESTROY) InterlockedDecrement(&OpenDialogCount);
    if (message == WM_ACTIVATE) {
        // Answered here: the callbacks keep the focus themselves on WM_NCACTIVATE.
        WORD state = LOWORD(wParam);
        if (state == WA_ACTIVE || state == WA_CLICKACTIVE) {
            ActiveDialog = dialog;
            return TRUE;
        }
        if (state == WA_INACTIVE) {
            ActiveDialog = 0;
            return TRUE;
        }
    }

    // A dialog procedure gives its answer through DWLP_MSGRESULT: FALSE, the session waits.
    if (message == WM_QUERYENDSESSION && gSessionEndHeld) {
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, FALSE);
        return TRUE;
    }
    // Other dialogs stay open but inert while the work dialog runs: their commands and close
    // requests are answered as handled.
    if (WorkDialog && dialog != WorkDialog && (message == WM_COMMAND || IsCloseCommand(message, wParam)))
        return TRUE;

    WindowRecord record;
    if (LookupWindowRecord(dialog, &record)) {
        INT_PTR handled = record.callback ? record.callback(dialog, message, wParam, lParam) : 0;
        // The callback sees WM_NCDESTROY before the dialog's records, and their brushes, go.
        if (message == WM_NCDESTROY) FreeDialogRecords(dialog);
        if (handled) {
            // A result the callback already put in DWLP_MSGRESULT is kept. Otherwise the
            // callback's return value is stored there.
            if (GetWindowLongPtrA(dialog, DWLP_MSGRESULT) == 0)
                SetWindowLongPtrA(dialog, DWLP_MSGRESULT, handled);
            return handled;
        }
    }

    // Colours are answered here only when the callback returned 0.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
        return AnswerControlColor(message, wParam, lParam);
    // A close command that no callback handled ends the dialog with result 0.
    if (IsCloseCommand(message, wParam)) {
        CloseDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}
