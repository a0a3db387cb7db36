/*
 * Grows a WidePath in place and keeps it NUL-ended; ANSI text is converted exactly before it is
 * appended.
 */
#include "fs/wide_path.h"

bool Append(WidePath& path, const wchar_t* text, int n) {
    // With length 510 and n 10 the sum is 520, kMaxWide, so the append is refused because the NUL
    // would need text[520].
    if (n < 0 || path.length + n >= kMaxWide) return false;
    CopyMemory(path.text + path.length, text, n * sizeof(wchar_t));
    path.length += n;
    path.text[path.length] = 0;
    return true;
}

bool Append(WidePath& path, const char* text) {
    wchar_t wide[MAX_PATH];
    // The count includes the NUL, hence the minus one; a failed conversion returns 0, gives -1 and
    // is refused.
    const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, wide, MAX_PATH) - 1;
    return n >= 0 && Append(path, wide, n);
}
