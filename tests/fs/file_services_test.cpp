// Raw files by number, folders and copies, on real files in the sandbox.
#include "fs_fixture.h"

TEST_F(FileServices, OpenCreatesAMissingFileAndAnEmptyReadIsNoError) {
    int n = FreeFileNumber();
    OpenRaw(error, Dyn(At("new.dat")), n);
    ExpectNoError();
    EXPECT_TRUE(FileExists(At("new.dat")));
    // A read at the end of the file gives back nothing and is not an error; ExpectNoError below
    // checks that.
    EXPECT_EQ(Std(ReadBytes(error, n, 255)), "");
    ExpectNoError();
    CloseFile(error, n);
    ExpectNoError();
    bool exists = false;
    // exists tells an empty file from a missing one, which would also read back as an empty
    // string.
    EXPECT_EQ(ReadFileBytes(At("new.dat"), &exists), "");
    EXPECT_TRUE(exists);
}

TEST_F(FileServices, AReadOnlyFileOpensForReadingAndTheWriteFailsWith70) {
    WriteFileBytes(At("ro.dat"), "hello");
    // ASSERT, because without the read-only attribute the write below would succeed and the rest
    // would test nothing.
    ASSERT_TRUE(SetFileAttributesA(At("ro.dat").c_str(), FILE_ATTRIBUTE_READONLY));
    int n = FreeFileNumber();
    OpenRaw(error, Dyn(At("ro.dat")), n);
    ExpectNoError();
    EXPECT_EQ(Std(ReadBytes(error, n, 255)), "hello");
    ExpectNoError();
    // The open above succeeded for reading; only this write fails, with 70, and the file still
    // holds "hello" after closing.
    WriteBytes(error, n, "XY");
    EXPECT_EQ(error.number, 70);
    CloseFile(error, n);
    EXPECT_EQ(ReadFileBytes(At("ro.dat")), "hello");
}

TEST_F(FileServices, WritingOverAnExistingFileKeepsWhatFollows) {
    WriteFileBytes(At("twenty.dat"), "ABCDEFGHIJKLMNOPQRST");
    int n = FreeFileNumber();
    OpenRaw(error, Dyn(At("twenty.dat")), n);
    // Five bytes overwrite A to E without truncating; the position is then 5, so the next read of
    // 3 returns F, G and H.
    WriteBytes(error, n, "12345");
    // Reads and writes go on from where the last one stopped; short at the end, then empty.
    EXPECT_EQ(Std(ReadBytes(error, n, 3)), "FGH");
    // Asking for 100 with 12 left returns those 12 without an error.
    EXPECT_EQ(Std(ReadBytes(error, n, 100)), "IJKLMNOPQRST");
    EXPECT_EQ(Std(ReadBytes(error, n, 100)), "");
    ExpectNoError();
    CloseFile(error, n);
    EXPECT_EQ(ReadFileBytes(At("twenty.dat")), "12345FGHIJKLMNOPQRST");
}

TEST_F(FileServices, ReadsAndWritesBytesAsTheyAre) {
    // The explicit length keeps the embedded NUL, so all 6 bytes, CR LF and 0xff included, must
    // pass through unchanged, with no stop at NUL and no line-ending translation.
    const std::string bytes("a\0b\r\n\xff", 6);
    int n = FreeFileNumber();
    OpenRaw(error, Dyn(At("bytes.dat")), n);
    WriteBytes(error, n, Dyn(bytes));
    CloseFile(error, n);
    EXPECT_EQ(ReadFileBytes(At("bytes.dat")), bytes);
    OpenRaw(error, Dyn(At("bytes.dat")), n);
    EXPECT_EQ(Std(ReadBytes(error, n, 255)), bytes);
    ExpectNoError();
}

TEST_F(FileServices, AFileHeldExclusivelyElsewhereIsNotOpened) {
    WriteFileBytes(At("held.dat"), "kept");
    HANDLE other = HoldExclusively(At("held.dat"));
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    int n = FreeFileNumber();
    OpenRaw(error, Dyn(At("held.dat")), n);
    EXPECT_EQ(error.number, 70);  // sharing violation
    // The number is not open: what the install later reports at its record write.
    error = {};
    // error is cleared before each call so the 52 seen comes from that call alone.
    WriteBytes(error, n, "new");
    EXPECT_EQ(error.number, 52);
    error = {};
    EXPECT_EQ(Std(ReadBytes(error, n, 10)), "");
    EXPECT_EQ(error.number, 52);
    CloseHandle(other);
    // The refused open neither truncated nor wrote the file.
    EXPECT_EQ(ReadFileBytes(At("held.dat")), "kept");
}

TEST_F(FileServices, OpenRefusesBadPathsAndNumbers) {
    WriteFileBytes(At("a1.dat"), "x");
    int open = FreeFileNumber();
    OpenRaw(error, Dyn(At("a1.dat")), open);
    // This number stays open through all the cases below and gives the 55 case a number already in
    // use.
    ASSERT_EQ(error.number, 0);
    // An empty path or a wildcard gives 64, a number of -1 gives 52, and a number already open
    // gives 55.
    struct Case {
        std::string path;
        int number;
        int expected;
    } cases[] = {
        {"", 100, 64},
        {At("*.dat"), 100, 64},
        {At("a?.dat"), 100, 64},
        {At("other.dat"), -1, 52},
        {At("other.dat"), open, 55},
    };
    for (const Case& c : cases) {
        error = {};
        OpenRaw(error, Dyn(c.path), c.number);
        EXPECT_EQ(error.number, c.expected) << "[" << c.path << "] as " << c.number;
    }
    // No refused open created the file, not even those whose path was valid.
    EXPECT_FALSE(FileExists(At("other.dat")));
    // The file that was open stays open and usable.
    error = {};
    EXPECT_EQ(Std(ReadBytes(error, open, 10)), "x");
    ExpectNoError();
}

TEST_F(FileServices, FreeNumbersCountOnAndWrapPastTheOpenOnes) {
    OpenRaw(error, Dyn(At("one.dat")), 1);
    ASSERT_EQ(error.number, 0);
    int n = FreeFileNumber();
    int next = FreeFileNumber();
    // FreeFileNumber counts on from its last answer, not from the lowest free number, and goes
    // round past 32767, skipping numbers in use.
    EXPECT_EQ(next, n == 32767 ? 2 : n + 1);
    n = next;
    for (int i = 0; i < 32767 && n != 32767; ++i) n = FreeFileNumber();
    ASSERT_EQ(n, 32767);
    EXPECT_EQ(FreeFileNumber(), 2);  // from 32767 back to 1, which is open
    CloseFile(error, 1);
    // After 2 the count goes on to 3 even though 1 is now free.
    EXPECT_EQ(FreeFileNumber(), 3);  // a closed number is not taken again from the bottom
    ExpectNoError();
}

TEST_F(FileServices, ClosingANumberThatIsNotOpenRecordsNothing) {
    int n = FreeFileNumber();
    // Closing a number never opened, then closing one twice, must leave error clear.
    CloseFile(error, n);
    OpenRaw(error, Dyn(At("c.dat")), n);
    CloseFile(error, n);
    CloseFile(error, n);
    ExpectNoError();
}

TEST_F(FileServices, ASuccessLeavesAnEarlierErrorInPlace) {
    // The expected failedStep is 1025, the label in place when the error arose, not the 1100 set
    // afterwards.
    error.stepLabel = 1025;
    MakeFolder(error, Dyn(At("absent\\child")));
    ASSERT_EQ(error.number, 76);
    error.stepLabel = 1100;
    MakeFolder(error, Dyn(At("made")));
    int n = FreeFileNumber();
    OpenRaw(error, Dyn(At("made\\dst.txt")), n);
    WriteBytes(error, n, "s");
    CloseFile(error, n);
    EXPECT_EQ(ReadFileBytes(At("made\\dst.txt")), "s");
    // The later successes clear neither number nor pending.
    EXPECT_EQ(error.number, 76);
    EXPECT_TRUE(error.pending);
    EXPECT_EQ(error.failedStep, 1025);
}

TEST_F(FileServices, TheErrorModeIsRestoredAfterEveryCall) {
    // SetErrorMode returns the previous mode, so setting a known one here lets the last call show
    // whether the calls between left it as they found it.
    UINT before = SetErrorMode(SEM_NOGPFAULTERRORBOX);
    MakeFolder(error, Dyn(At("m")));
    // This second call fails, as does the open into a missing folder below, so failing paths must
    // restore the mode as well.
    MakeFolder(error, Dyn(At("m")));
    int n = FreeFileNumber();
    OpenRaw(error, Dyn(At("e.dat")), n);
    WriteBytes(error, n, "e");
    CloseFile(error, n);
    OpenRaw(error, Dyn(At("none\\e.dat")), n);
    EXPECT_EQ(SetErrorMode(before), static_cast<UINT>(SEM_NOGPFAULTERRORBOX));
}

TEST_F(FileServices, MakeFolder) {
    MakeFolder(error, Dyn(At("new")));
    ExpectNoError();
    EXPECT_TRUE(FolderExists(At("new")));
    struct Case {
        const char* name;
        int expected;
    } cases[] = {
        {"new", 75},              // already there
        {"absent\\child", 76},    // one level only: the parent must exist
        {"wild*", 76},
        {"wild?", 76},
    };
    for (const Case& c : cases) {
        error = {};
        MakeFolder(error, Dyn(At(c.name)));
        EXPECT_EQ(error.number, c.expected) << c.name;
    }
    // Only "new" is in the scratch folder, so none of the failing names, the wildcard ones
    // included, made anything.
    EXPECT_EQ(FolderEntries(kScratch), std::vector<std::string>{"new"});
}
