// The single undo step: a snapshot of the current page taken before an editing command. Undoing
// swaps the page with the snapshot, so a second undo redoes.
#pragma once

#include "platform/kernel/wintypes.h"

constexpr UINT kUndoCommand = 200; // "&Widerrufen"

// Takes a new snapshot of the current page, replacing the old one. Nothing is kept while undo
// is switched off in the settings, and a store that is not `forced` is skipped while a
// multi-step text operation runs (its first snapshot covers the whole operation).
void StoreUndo(bool forced);
// Frees the snapshot.
void DiscardUndo();
// Swaps the current page with the snapshot; false, changing nothing, when the snapshot belongs
// to another document window, when there is none, or when the page cannot be rebuilt.
bool Undo();
// Whether command 200 has something to do.
bool UndoAvailable();

// Search and replace over many hits marks its duration, so that the single snapshot taken at
// its start is the one undo returns to.
void SetMultiStepTextOperation(bool running);

// The shape in progress (a polygon or curve being drawn) travels with the snapshot, and an
// active bitmap region is cancelled before the page is swapped and restored after it. The
// subsystems that own them install these; each entry may be null.
struct UndoHooks {
    HGLOBAL (*copyShapeInProgress)() = nullptr;        // a copy of the chain, or 0
    void (*restoreShapeInProgress)(HGLOBAL) = nullptr; // takes ownership of the copy
    void (*cancelBitmapRegion)() = nullptr;
};
void SetUndoHooks(const UndoHooks& hooks);
