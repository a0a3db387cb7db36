// Wide paths as the program builds them: the system's own paths (a handle's final path, the temp
// folder, the program's file) are wide, and their best-fit ANSI form may name another file.
#pragma once
#include <windows.h>

// The longest wide path the program builds or asks the system for, in characters.
const int kMaxWide = MAX_PATH * 2;

struct WidePath {
    wchar_t text[kMaxWide];  // ended by a NUL
    int length;
};

// Appends n wide characters; false, with nothing appended, when the path would be too long.
bool Append(WidePath& path, const wchar_t* text, int n);
// Appends an ANSI text of the program's own (a name, a number), converted exactly; false when
// it can't be.
bool Append(WidePath& path, const char* text);
