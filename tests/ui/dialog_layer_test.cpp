// The dialog layer on real windows, in this process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/dialog_checks.h"
#include "support/inprocess.h"
#include "support/sandbox.h"
#include "ui/dialog_layer.h"
#include "ui/message.h"

namespace {

// Style 0 gets kDefaultDialogStyle, which the first test checks.
HWND NewTestDialog() { return NewDialog(nullptr, "layer test", 10, 10, 200, 150, 0, 0); }

// The messages a callback receives, and what it does with them.
struct Trace {
    // One entry per callback call, in order; visible runs alongside it, index for index.
    std::vector<UINT> messages;
    std::vector<bool> visible;
    // Taken only when WM_INITDIALOG is the very first message.
    WPARAM initWParam = 0;
    LPARAM sizeLParam = 0;
    int closeRequests = 0;
    bool closeAgain = false;  // ask to end the dialog again on every message once ending
};
// The callbacks get no pointer of their own, so SetUp points this at the fixture's Trace.
Trace* gTrace = nullptr;

// Always returns 0, so every message is left to the layer. With closeAgain it asks to end the
// dialog with 5 on each ending message, which shows that later requests don't replace the first
// result.
INT_PTR CALLBACK TracingCallback(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    gTrace->messages.push_back(message);
    gTrace->visible.push_back(IsWindowVisible(dialog) != 0);
    if (message == WM_INITDIALOG && gTrace->messages.size() == 1) gTrace->initWParam = wParam;
    if (message == WM_SIZE) gTrace->sizeLParam = lParam;
    if (gTrace->closeAgain && (message == WM_CLOSE || message == WM_DESTROY || message == WM_NCDESTROY)) {
        ++gTrace->closeRequests;
        CloseDialog(dialog, 5);
    }
    return 0;
}

int Count(const std::vector<UINT>& messages, UINT message) {
    int n = 0;
    for (UINT m : messages) n += m == message;
    return n;
}

class DialogLayer : public ::testing::Test {
protected:
    // A new Trace for each test, so no callback sees an earlier test's records.
    void SetUp() override {
        EnterSandboxDrive();
        trace = Trace();
        gTrace = &trace;
    }
    Trace trace;
};

}  // namespace

TEST_F(DialogLayer, DialogIsCreatedHiddenWithTheDefaultStyleAndNoCloseBox) {
    HWND dialog = NewTestDialog();
    ASSERT_TRUE(dialog);
    DWORD style = GetWindowLongA(dialog, GWL_STYLE);
    EXPECT_EQ(style & kDefaultDialogStyle, kDefaultDialogStyle);
    // Without WS_SYSMENU the caption has no close box.
    EXPECT_EQ(style & (WS_SYSMENU | WS_VISIBLE | DS_SYSMODAL), 0u);
    char caption[64] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "layer test");
    // The template font: 8-point "MS Sans Serif".
    LOGFONTA lf = FontOf(dialog);
    EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
    // The template font's height is rounded by MulDiv: 8 points at 96 dpi is 768 / 72 = 10.67,
    // giving -11. MakeDialogFont truncates the same value to -10, as the table below shows.
    EXPECT_EQ(lf.lfHeight, -MulDiv(8, ScreenPixelsPerInch(), 72));
    DestroyWindow(dialog);
}

TEST_F(DialogLayer, StyleArgumentsAlwaysHideTheDialogAndSetItsFont) {
    // WS_VISIBLE and DS_SYSMODAL are passed here to check that they are stripped.
    HWND dialog = NewDialog(nullptr, "styled", 0, 0, 50, 50, WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SYSMODAL, 0);
    ASSERT_TRUE(dialog);
    const DWORD kept = WS_POPUP | WS_CAPTION | DS_SETFONT | DS_NOFAILCREATE | DS_3DLOOK;
    DWORD style = GetWindowLongA(dialog, GWL_STYLE);
    EXPECT_EQ(style & kept, kept);
    EXPECT_EQ(style & (WS_VISIBLE | DS_SYSMODAL), 0u);
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_STREQ(FontOf(dialog).lfFaceName, "MS Sans Serif") << "the template font, though the style named none";
    DestroyWindow(dialog);
}

TEST_F(DialogLayer, ControlsTakeTheirKindsDefaultStylesAndTheTemplateFont) {
    struct KindCase {
        ControlKind kind;
        const char* windowClass;
        DWORD style;
        DWORD exStyle;
    };
    const KindCase cases[] = {
        {Label, "Static", kLabelStyle, 0},
        {PushButton, "Button", kButtonStyle, 0},
        {TextBox, "Edit", kTextBoxStyle, WS_EX_CLIENTEDGE},
    };
    HWND dialog = NewTestDialog();
    // The pre-increment in the loop makes the first id 1101.
    int id = 1100;
    for (const KindCase& c : cases) {
        HWND control = AddControl(dialog, c.kind, ++id, "text", 5, 5, 50, 20, 0, 0);
        ASSERT_TRUE(control);
        char cls[32] = {};
        GetClassNameA(control, cls, sizeof cls);
        EXPECT_EQ(lstrcmpiA(cls, c.windowClass), 0) << cls;
        // The whole style must match, so the kind's default adds no bit beyond its constant.
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)), c.style) << cls;
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(control, GWL_EXSTYLE)), c.exStyle) << cls;
        EXPECT_EQ(GetDlgCtrlID(control), id);
        EXPECT_EQ(ControlHandle(dialog, id), control);
        EXPECT_EQ(GetParent(control), dialog);
        EXPECT_EQ(SendMessageA(control, WM_GETFONT, 0, 0), SendMessageA(dialog, WM_GETFONT, 0, 0));
    }
    // A style of the caller's own gets WS_CHILD | WS_VISIBLE added and nothing removed.
    HWND own = AddControl(dialog, Label, 1200, "", 0, 0, 10, 10, SS_CENTER | WS_BORDER, 0);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(own, GWL_STYLE)),
              static_cast<DWORD>(WS_CHILD | WS_VISIBLE | SS_CENTER | WS_BORDER));
    EXPECT_EQ(GetWindowLongA(own, GWL_EXSTYLE), 0);
    // Without a dialog there is no control, not a top-level window.
    EXPECT_EQ(AddControl(nullptr, Label, 1300, "", 0, 0, 1, 1, 0, 0), nullptr);
    DestroyWindow(dialog);
}

TEST_F(DialogLayer, AControlCoversThePixelsOfItsMappedCorners) {
    HWND dialog = NewTestDialog();
    // The last case is one unit square, where rounding counts most.
    const RECT cases[] = {{5, 75, 95, 115}, {100, 75, 195, 115}, {5, 150, 195, 175}, {3, 7, 4, 8}};
    int id = 1000;
    for (const RECT& units : cases) {
        HWND control = AddControl(dialog, PushButton, ++id, "", units.left, units.top,
                                  units.right - units.left, units.bottom - units.top, 0, 0);
        RECT expected = units;
        MapDialogRect(dialog, &expected);
        // The expectation maps each corner on its own. The size must come from mapped right minus
        // mapped left, since mapping the width alone can round differently.
        ExpectSameRect(PlaceInDialog(dialog, control), expected);
    }
    DestroyWindow(dialog);
}

TEST_F(DialogLayer, FontHeightsFollowTheScreensPixelsPerInch) {
    int dpi = ScreenPixelsPerInch();
    // A run that sets the screen's dpi can name it in QB_EXPECT_DPI to check it took effect.
    if (const char* expected = getenv("QB_EXPECT_DPI")) EXPECT_EQ(dpi, atoi(expected));
    struct FontCase {
        int points, at96, at120;
    };
    // The heights are truncated: 8 × 96 / 72 = 10.67 gives -10, and 8 × 120 / 72 = 13.33 gives
    // -13.
    const FontCase cases[] = {{8, -10, -13}, {10, -13, -16}, {14, -18, -23},
                              {16, -21, -26}, {24, -32, -40}, {48, -64, -80}};
    for (const FontCase& c : cases) {
        HFONT font = MakeDialogFont("MS Sans Serif", c.points, 700);
        ASSERT_TRUE(font);
        LOGFONTA lf = FontOf(font);
        EXPECT_EQ(lf.lfHeight, -(c.points * dpi) / 72) << c.points;
        if (dpi == 96) EXPECT_EQ(lf.lfHeight, c.at96) << c.points;
        if (dpi == 120) EXPECT_EQ(lf.lfHeight, c.at120) << c.points;
        EXPECT_EQ(lf.lfWeight, 700);
        EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
        // Every LOGFONT field the call doesn't name is left zero.
        EXPECT_EQ(lf.lfWidth | lf.lfEscapement | lf.lfOrientation, 0);
        EXPECT_EQ(lf.lfItalic | lf.lfUnderline | lf.lfStrikeOut | lf.lfCharSet, 0);
        EXPECT_EQ(lf.lfOutPrecision | lf.lfClipPrecision | lf.lfQuality | lf.lfPitchAndFamily, 0);
        DeleteObject(font);
    }
}

TEST_F(DialogLayer, FontWeightZeroIsNormalAndLongFacesAreCut) {
    HFONT normal = MakeDialogFont("MS Sans Serif", 8, 0);
    EXPECT_EQ(FontOf(normal).lfWeight, 400);
    DeleteObject(normal);
    std::string face(40, 'F');
    HFONT cut = MakeDialogFont(face.c_str(), 8, 700);
    // LF_FACESIZE is 32 including the null, so 40 characters keep 31.
    EXPECT_EQ(std::string(FontOf(cut).lfFaceName), std::string(31, 'F'));
    DeleteObject(cut);
}

TEST_F(DialogLayer, OpeningCallsComeFirstAndWindowsOwnInitNeverReachesTheCallback) {
    HWND dialog = NewTestDialog();
    // Taken after the dialog was made, so the count drops by one as it ends.
    LONG countBefore = OpenDialogCount;
    int32_t result = 77;
    WhenRunning([&] {
        EXPECT_TRUE(IsWindowVisible(dialog));
        CloseDialog(dialog, 3);
    });
    ShowDialogModal(dialog, TracingCallback, result);
    ASSERT_GE(trace.messages.size(), 2u);
    EXPECT_EQ(trace.messages[0], static_cast<UINT>(WM_INITDIALOG));
    // The first message's wParam carries the dialog's own handle.
    EXPECT_EQ(trace.initWParam, reinterpret_cast<WPARAM>(dialog));
    EXPECT_EQ(trace.messages[1], static_cast<UINT>(WM_SIZE));
    // Both opening calls come before the dialog is shown.
    EXPECT_FALSE(trace.visible[0]);
    EXPECT_FALSE(trace.visible[1]);
    // A second dialog made the same way gives the client size that WM_SIZE should have carried.
    HWND twin = NewTestDialog();
    RECT client;
    GetClientRect(twin, &client);
    EXPECT_EQ(LOWORD(trace.sizeLParam), client.right);
    EXPECT_EQ(HIWORD(trace.sizeLParam), client.bottom);
    DestroyWindow(twin);
    EXPECT_EQ(Count(trace.messages, WM_INITDIALOG), 1);
    // The layer's WM_INITDIALOG is the only one, and activation never reaches the callback.
    EXPECT_EQ(Count(trace.messages, WM_ACTIVATE), 0);
    EXPECT_EQ(Count(trace.messages, WM_CLOSE), 1);
    EXPECT_EQ(Count(trace.messages, WM_DESTROY), 1);
    EXPECT_EQ(Count(trace.messages, WM_NCDESTROY), 1);
    EXPECT_EQ(result, 3);
    EXPECT_EQ(OpenDialogCount, countBefore - 1);
    // Ending the dialog also removes the layer's record of it.
    EXPECT_FALSE(LookupWindowRecord(dialog, nullptr));
}

TEST_F(DialogLayer, EscapeDoesNothingAndSystemCloseEndsWithZero) {
    HWND dialog = NewTestDialog();
    HWND edit = AddControl(dialog, TextBox, 1101, "", 5, 5, 50, 12, 0, 0);
    int32_t result = 77;
    bool stillOpenAfterEscape = false;
    WhenRunning([&] {
        SetFocus(edit);
        // The key goes to the edit box with focus, from which a dialog would usually turn Escape
        // into a cancel.
        PostMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessageA(edit, WM_KEYUP, VK_ESCAPE, 0xC0000001);
        // The inner call runs on a later turn of the loop, after the posted keys have been
        // handled.
        WhenRunning([&] {
            stillOpenAfterEscape = IsWindow(dialog) != 0;
            // The system close ends the dialog with 0, whatever value result held before.
            PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        });
    });
    ShowDialogModal(dialog, TracingCallback, result);
    EXPECT_TRUE(stillOpenAfterEscape);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(result, 0);
}

TEST_F(DialogLayer, ADialogIsEndedOnceWithTheFirstResult) {
    trace.closeAgain = true;
    HWND dialog = NewTestDialog();
    int32_t result = 77;
    WhenRunning([&] { CloseDialog(dialog, 7); });
    ShowDialogModal(dialog, TracingCallback, result);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(trace.closeRequests, 3);  // on WM_CLOSE, WM_DESTROY and WM_NCDESTROY
    EXPECT_EQ(Count(trace.messages, WM_CLOSE), 1);
    EXPECT_EQ(Count(trace.messages, WM_DESTROY), 1);
    // A request for a dialog that is gone changes nothing.
    CloseDialog(dialog, 9);
    EXPECT_EQ(result, 7);
}

TEST_F(DialogLayer, ADialogThatFailedToExistGetsItsOpeningCallsAndReturns) {
    int32_t result = 0;
    // No window exists, yet the callback still gets both opening calls and result stays 0.
    ShowDialogModal(nullptr, TracingCallback, result);
    ASSERT_EQ(trace.messages.size(), 2u);
    EXPECT_EQ(trace.messages[0], static_cast<UINT>(WM_INITDIALOG));
    EXPECT_EQ(trace.messages[1], static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(result, 0);
}

TEST_F(DialogLayer, ColouredLabelsAnswerTheirColourMessage) {
    HWND dialog = NewTestDialog();
    struct ColourCase {
        LONG text, background;
        COLORREF expectText, expectBack;
        bool transparent;
    };
    // Colours read as 0x00BBGGRR, so 0x0000FF is red. The second case shows the top byte is
    // ignored. -1 means the system colours; background -2 makes the label transparent with the
    // null brush, and text -7 also gives the window-text colour.
    const ColourCase cases[] = {
        {0x0000FF, 0x00FFFF, RGB(255, 0, 0), RGB(255, 255, 0), false},
        {static_cast<LONG>(0x7F0000FF), static_cast<LONG>(0x0100FFFF), RGB(255, 0, 0), RGB(255, 255, 0), false},
        {-1, -1, GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_BTNFACE), false},
        {-7, -2, GetSysColor(COLOR_WINDOWTEXT), 0, true},
    };
    HDC dc = CreateCompatibleDC(nullptr);
    int id = 1100;
    for (const ColourCase& c : cases) {
        HWND label = AddControl(dialog, Label, ++id, "note", 5, 5, 50, 20, 0, 0);
        SetControlColor(dialog, id, c.text, c.background);
        // Reset before each case, so TRANSPARENT can only come from the handler.
        SetBkMode(dc, OPAQUE);
        HBRUSH brush = reinterpret_cast<HBRUSH>(
            SendMessageA(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label)));
        EXPECT_EQ(GetTextColor(dc), c.expectText) << id;
        if (c.transparent) {
            EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
            EXPECT_EQ(brush, GetStockObject(NULL_BRUSH));
        } else {
            EXPECT_EQ(GetBkColor(dc), c.expectBack) << id;
            LOGBRUSH lb = {};
            ASSERT_TRUE(GetObjectA(brush, sizeof lb, &lb)) << id;
            EXPECT_EQ(lb.lbColor, c.expectBack) << id;
        }
    }
    // A label without colours is left to Windows: the layer does not handle it.
    HWND plain = AddControl(dialog, Label, 1200, "plain", 5, 5, 50, 20, 0, 0);
    // Returns 0, so the message goes on to Windows' own handling.
    EXPECT_EQ(DialogLayerProc(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(plain)), 0);
    DeleteDC(dc);
    DestroyWindow(dialog);
}

TEST_F(DialogLayer, BrushesAreSharedAndDeletedWithTheirLastRecord) {
    HWND first = NewTestDialog();
    HWND second = NewTestDialog();
    HWND a = AddControl(first, Label, 1101, "a", 0, 0, 10, 10, 0, 0);
    HWND b = AddControl(second, Label, 1102, "b", 0, 0, 10, 10, 0, 0);
    HWND c = AddControl(second, Label, 1103, "c", 0, 0, 10, 10, 0, 0);
    SetControlColor(first, 1101, 0x0000FF, 0x00FFFF);
    SetControlColor(second, 1102, 0x0000FF, 0x00FFFF);
    // Text differs from the other two, background doesn't; the shared brush below shows brushes go
    // by background.
    SetControlColor(second, 1103, 0x000000, 0x00FFFF);
    // The brush each label's dialog answers its colour message with.
    HDC dc = CreateCompatibleDC(nullptr);
    auto brushOf = [dc](HWND dialog, HWND label) {
        return reinterpret_cast<HBRUSH>(SendMessageA(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                     reinterpret_cast<LPARAM>(label)));
    };
    HBRUSH brush = brushOf(first, a);
    EXPECT_EQ(brushOf(second, b), brush);
    EXPECT_EQ(brushOf(second, c), brush);
    DeleteDC(dc);
    // Checked before any dialog is destroyed, so the later checks compare against a live brush.
    ASSERT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
    DestroyWindow(first);
    EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH)) << "still used by the second dialog";
    DestroyWindow(second);
    // A type of 0 means the handle no longer names a GDI object.
    EXPECT_EQ(GetObjectType(brush), 0u) << "deleted with the last record that used it";
}

TEST_F(DialogLayer, SetControlTextAndUnknownIdsDoNothingHarmful) {
    HWND dialog = NewTestDialog();
    AddControl(dialog, TextBox, 1101, "before", 0, 0, 50, 10, 0, 0);
    SetControlText(dialog, 1101, "after");
    EXPECT_EQ(ControlText(dialog, 1101), "after");
    SetControlText(dialog, 1999, "nowhere");
    SetControlColor(dialog, 1999, 0, 0);
    // None of these calls creates a control for the unknown id.
    SetControlFont(dialog, 1999, nullptr);
    EXPECT_EQ(ControlHandle(dialog, 1999), nullptr);
    DestroyWindow(dialog);
}

TEST_F(DialogLayer, ActiveDialogFollowsActivation) {
    HWND dialog = NewTestDialog();
    int32_t result = 0;
    HWND seen = nullptr;
    WhenRunning([&] {
        SetActiveWindow(dialog);
        // Read right after activation, so ActiveDialog must have followed WM_ACTIVATE.
        seen = ActiveDialog;
        CloseDialog(dialog, 0);
    });
    ShowDialogModal(dialog, TracingCallback, result);
    EXPECT_EQ(seen, dialog);
}

namespace {

// What the owner of a running dialog is sent.
struct OwnerLog {
    // The owner's own window procedure; LogOwner passes each message to it, and the test puts it
    // back at the end.
    WNDPROC original = nullptr;
    int cancelModes = 0;
    int idles = 0;
    // Turns false if any WM_ENTERIDLE carries something other than MSGF_DIALOGBOX and the owned
    // dialog.
    bool idleArgumentsRight = true;
    bool disabledWhenIdle = true;
    HWND owned = nullptr;
};
OwnerLog* gOwnerLog = nullptr;

LRESULT CALLBACK LogOwner(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CANCELMODE) ++gOwnerLog->cancelModes;
    if (message == WM_ENTERIDLE) {
        ++gOwnerLog->idles;
        if (wParam != MSGF_DIALOGBOX || reinterpret_cast<HWND>(lParam) != gOwnerLog->owned)
            gOwnerLog->idleArgumentsRight = false;
        if (IsWindowEnabled(window)) gOwnerLog->disabledWhenIdle = false;
    }
    return CallWindowProcA(gOwnerLog->original, window, message, wParam, lParam);
}

}  // namespace

// A dialog with an owner (none of the system's has one): placed from the owner's client
// area, the owner told to leave any mode and disabled while the dialog runs, sent
// WM_ENTERIDLE whenever the dialog's loop finds nothing to do, enabled again as the
// dialog ends and given the focus after.
TEST_F(DialogLayer, ADialogWithAnOwnerDisablesItWhileItRunsAndGivesItTheFocusAfter) {
    HWND owner = NewDialog(nullptr, "owner", 20, 30, 150, 100, 0, 0);
    ASSERT_TRUE(owner);
    // Shown, so that it can take the focus once the dialog ends.
    ShowWindow(owner, SW_SHOW);
    OwnerLog log;
    gOwnerLog = &log;
    log.original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LogOwner)));

    HWND dialog = NewDialog(owner, "owned", 10, 5, 80, 40, 0, 0);
    ASSERT_TRUE(dialog);
    log.owned = dialog;
    EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtrA(dialog, GWLP_HWNDPARENT)), owner);
    // The position 10, 5 in dialog units, mapped to pixels from the owner's client origin.
    RECT place = {10, 5, 0, 0};
    MapDialogRect(dialog, &place);
    POINT ownerOrigin = {0, 0}, origin = {0, 0};
    ClientToScreen(owner, &ownerOrigin);
    ClientToScreen(dialog, &origin);
    EXPECT_EQ(origin.x - ownerOrigin.x, place.left);
    EXPECT_EQ(origin.y - ownerOrigin.y, place.top);

    int32_t result = 0;
    bool ownerEnabledWhileRunning = true, ownerEnabledOnceEnded = false;
    int idlesSeen = 0;
    WhenRunning([&] {
        ownerEnabledWhileRunning = IsWindowEnabled(owner) != 0;
        // Gives the loop a turn with nothing waiting before the dialog ends.
        WhenRunning([&] {
            idlesSeen = log.idles;
            CloseDialog(dialog, 6);
            // Read straight after CloseDialog, before the loop returns, so the owner is enabled as
            // the dialog ends.
            ownerEnabledOnceEnded = IsWindowEnabled(owner) != 0;
        });
    });
    ShowDialogModal(dialog, TracingCallback, result);

    EXPECT_EQ(result, 6);
    EXPECT_GE(log.cancelModes, 1);  // the layer's, and disabling a window sends one of its own
    EXPECT_FALSE(ownerEnabledWhileRunning);
    EXPECT_GT(idlesSeen, 0) << "WM_ENTERIDLE while the loop waited";
    EXPECT_TRUE(log.idleArgumentsRight) << "MSGF_DIALOGBOX and the running dialog";
    EXPECT_TRUE(log.disabledWhenIdle);
    EXPECT_TRUE(ownerEnabledOnceEnded);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetFocus(), owner);
    SetWindowLongPtrA(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(log.original));
    gOwnerLog = nullptr;
    DestroyWindow(owner);
}

namespace {

// The commands each dialog's callback received, by dialog.
std::vector<std::pair<HWND, WPARAM>> gCommands;
INT_PTR CALLBACK RecordCommands(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND) gCommands.emplace_back(dialog, wParam);
    return 0;
}

}  // namespace

// While a work runs in one dialog, the others take no command, not even the system close
// command; the work's own dialog takes both. At rest every dialog takes them again.
TEST_F(DialogLayer, WhileAWorkRunsOnlyItsDialogTakesCommands) {
    HWND other = NewDialog(nullptr, "other", 0, 0, 100, 60, 0, 0);
    HWND work = NewDialog(nullptr, "work", 0, 0, 100, 60, 0, 0);
    AddControl(other, PushButton, 1101, "press", 5, 5, 40, 14, 0, 0);
    AddControl(work, PushButton, 1102, "press", 5, 5, 40, 14, 0, 0);
    gCommands.clear();
    int32_t otherResult = 0, workResult = 0;
    bool otherOpenAfterClose = false;
    WhenRunning([&] {
        WhenRunning([&] {
            // Set from inside the work dialog's loop, which runs nested in the other's, so both
            // are open.
            WorkDialog = work;
            Click(other, 1101);
            SendMessageA(other, WM_SYSCOMMAND, SC_CLOSE, 0);
            // The other dialog's system close was refused while the work ran.
            otherOpenAfterClose = IsWindow(other) != 0;
            Click(work, 1102);
            // With no work running, both dialogs take commands again, and the two closes end both
            // loops.
            WorkDialog = 0;
            Click(other, 1101);
            SendMessageA(work, WM_SYSCOMMAND, SC_CLOSE, 0);
            SendMessageA(other, WM_SYSCOMMAND, SC_CLOSE, 0);
        });
        ShowDialogModal(work, RecordCommands, workResult);
    });
    ShowDialogModal(other, RecordCommands, otherResult);
    EXPECT_TRUE(otherOpenAfterClose);
    // The other's first click is dropped; the work's click and the click made at rest are kept.
    EXPECT_EQ(gCommands, (std::vector<std::pair<HWND, WPARAM>>{{work, 1102}, {other, 1101}}));
    EXPECT_FALSE(IsWindow(work));
    EXPECT_FALSE(IsWindow(other));
}

// While the session's end is held, every dialog refuses it and carries the reason, the text of
// the work's status box as it changes; released, each says yes again and the reasons go.
TEST_F(DialogLayer, WhileTheSessionEndIsHeldEveryDialogRefusesItWithTheStatusAsTheReason) {
    ShutdownReasonRecorder reasons;
    HWND work = NewTestDialog();
    HWND other = NewTestDialog();
    AddControl(work, TextBox, 1101, "first", 0, 0, 50, 10, 0, 0);
    AddControl(work, TextBox, 1102, "elsewhere", 0, 20, 50, 10, 0, 0);
    EXPECT_NE(AnswerToLogOff(work), FALSE);
    EXPECT_NE(AnswerToLogOff(other), FALSE);

    // Control 1101 of the work dialog is the status box whose text is given as the reason.
    HoldSessionEnd(work, 1101);
    EXPECT_TRUE(SessionEndHeld());
    EXPECT_EQ(AnswerToLogOff(work), FALSE);
    EXPECT_EQ(AnswerToLogOff(other), FALSE);
    SetControlText(work, 1101, "qb.exe");
    // A control other than the status box changes no reason.
    SetControlText(work, 1102, "not the status");
    ReleaseSessionEnd();
    EXPECT_FALSE(SessionEndHeld());
    EXPECT_NE(AnswerToLogOff(work), FALSE);
    EXPECT_NE(AnswerToLogOff(other), FALSE);
    SetControlText(work, 1101, "after");
    // A second release adds no entry, so "(withdrawn)" appears once.
    ReleaseSessionEnd();

    // The text at the hold, each change to the status, then the withdrawal. Both dialogs get the
    // same list, though only one has the status box.
    const std::vector<std::string> expected = {"first", "qb.exe", "(withdrawn)"};
    EXPECT_EQ(reasons.Of(work), expected);
    EXPECT_EQ(reasons.Of(other), expected);
    DestroyWindow(work);
    DestroyWindow(other);
}
