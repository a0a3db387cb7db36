/*
 * Defines the shared run state and manages the two string tables, FileNames and FilePaths.
 * CreateStringTables drops any earlier pair, then builds both from calloc'd memory with every
 * entry constructed in place. When either allocation fails it releases both, so callers see both
 * tables or neither. StringTablesReady rebuilds them on demand.
 */
#include "run/globals.h"

#include <stdlib.h>

#include <new>

double FinishFlag = 0;
DynString* FileNames = nullptr;
DynString* FilePaths = nullptr;
HWND WelcomeSavedFocus = 0;
HWND FarewellSavedFocus = 0;
HWND InstallStatusSavedFocus = 0;
HWND UninstallerSavedFocus = 0;

static const wchar_t* gTail = L"";

// A null tail is stored as an empty wide string, so CommandLineTail never returns null.
void SetCommandLineTail(const wchar_t* tail) { gTail = tail ? tail : L""; }
const wchar_t* CommandLineTail() { return gTail; }

// A table of empty strings, each constructed in its place; null when out of memory.
static DynString* NewTable() {
    DynString* table = static_cast<DynString*>(calloc(kTableSize, sizeof(DynString)));
    if (table)
        for (int i = 0; i < kTableSize; ++i) new (&table[i]) DynString();
    return table;
}

static void FreeTable(DynString*& table) {
    if (!table) return;
    // Each entry is destroyed before the block is freed, and the caller's pointer is nulled.
    for (int i = 0; i < kTableSize; ++i) table[i].~DynString();
    free(table);
    table = nullptr;
}

void CreateStringTables() {
    ReleaseStringTables();
    FileNames = NewTable();
    FilePaths = NewTable();
    if (!FileNames || !FilePaths) ReleaseStringTables();  // both or neither
}

bool StringTablesReady() {
    if (!FileNames || !FilePaths) CreateStringTables();
    return FileNames && FilePaths;
}

void ReleaseStringTables() {
    FreeTable(FileNames);
    FreeTable(FilePaths);
}
