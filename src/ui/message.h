// Message boxes, and pumping one message at a time from work that runs inside a callback.
#pragma once
#include <windows.h>

extern const char* const DefaultMessageCaption;  // "Quorbel"

// MessageBoxA with no owner after a 5 ms pause; an empty caption shows the default one.
int ShowMessage(const char* text, UINT flags, const char* caption);
// Handles at most one waiting message, or sleeps when none waits; returns OpenDialogCount.
LONG PumpOneMessage(DWORD milliseconds);
void SleepMilliseconds(DWORD milliseconds);
// The same without the sleep: what waits is answered (every message sent to the windows, at
// most one posted message), and nothing is waited for. For work that must not leave the
// windows unanswered while it goes on, a long copy between two of its chunks.
void AnswerWaitingMessages();

// Every pause the procedures ask for (the pump's idle wait and SleepMilliseconds) goes
// through this: Sleep, unless a test puts a recorder in its place.
typedef void (*PauseFunction)(DWORD milliseconds);
extern PauseFunction Pause;
