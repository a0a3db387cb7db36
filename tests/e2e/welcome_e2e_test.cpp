// The real executable, started as a separate process and driven as a person would.
#include <gtest/gtest.h>

#include "app/welcome_dialog.h"
#include "support/dialog_checks.h"
#include "support/driver.h"
#include "support/sandbox.h"
#include "support/staged_run.h"

class WelcomeRun : public StagedProductRun {};

TEST_F(WelcomeRun, EscapeDoesNothingAndAltF4EndsTheRunWritingNothing) {
    Installer run;
    ASSERT_TRUE(StartInstaller(run));
    HWND welcome = WaitForWindow(run, "ZARVO Systems Installer v1.00");
    ASSERT_TRUE(welcome);
    EXPECT_TRUE(IsWindowVisible(welcome));
    ExpectLaidOutAsBuiltHere(welcome, WelcomeDialog);

    // Escape, then Tab: once the focus has moved, the program has read the Escape before it.
    EXPECT_TRUE(FocusMovesOnKeys(run, welcome, {VK_ESCAPE, VK_TAB})) << "the keys were not read";
    EXPECT_TRUE(IsWindow(welcome)) << "Escape must not end the welcome dialog";
    EXPECT_EQ(WaitForExit(run, 0), STILL_ACTIVE);

    ASSERT_TRUE(PressKey(welcome, VK_F4, true));
    EXPECT_EQ(WaitForExit(run), 0u);
    EXPECT_FALSE(FolderExists("c:\\zarvo\\quorbel"));
    EXPECT_FALSE(FileExists("c:\\quorbelregistry.dat"));
    EXPECT_EQ(FolderEntries(kStaging).size(), 5u);
}
