// Editing text: the one box being edited, its caret and inverted selection, hit testing,
// mouse selection, typing, caret movement and the editing commands.
#pragma once

#include "platform/kernel/wintypes.h"
#include "text/text_state.h"

struct TextBoxEngine;

namespace text {

// ---- The edited box -----------------------------------------------------------------------------
// The text state of the box being edited, 0 for none.
HGLOBAL EditedText();
// Ends editing of the current box (its selection goes back off the screen, the caret goes) and,
// unless `state` is 0 or selection-protected, makes `state` the edited box. The view hears of
// both through the paragraph ruler.
void BeginEditing(HGLOBAL state);
// Forgets the edited box without touching the screen (its state is being freed).
void ForgetEditedText(HGLOBAL state);
// The record of a text state on the current page (or null).
BYTE* RecordOfText(HGLOBAL state);
// Brings the state's box position, scale and angle in line with its record in the view.
void SyncTextGeometry(HGLOBAL state);
// Starts editing of the box of `record` (text tool clicks and resuming).
bool BeginEditingRecord(BYTE* record);
// Editing resumes in the box the document remembers (its id and selection).
void RestoreTextSelection();
// The document remembers the edited box's id and selection.
void RememberEditedBox();

// Installs the paragraph ruler's target; the text-box services are added to the engine.
void InstallTextEditing();
void AddEditingServices(TextBoxEngine& engine);

// ---- Selection and caret ------------------------------------------------------------------------
constexpr int kSelectRedraw = 0x01; // draw even when the selection did not change
constexpr int kSelectQuiet = 0x02;  // only set the values
// Sets the selection (anchor, moving end); past the end means the end, an LF boundary moves on.
void SelectText(HGLOBAL state, LONG anchor, LONG end, int flags);
// Caret geometry of a position of the active state, relative to its box in display pixels.
CaretPoint CaretGeometry(LONG position);
// A view point of the active box as it would lie unturned, turned with the box about its centre
// (hit testing turns points back first).
POINT TurnedWithBox(POINT unturned);
// Recomputes the caret geometry of both selection ends, the caret paragraph and column.
void UpdateCaretGeometry();
// Inverts the selection of the active state on `dc` (view coordinates), clipped to `clip`.
void InvertSelection(HDC dc, const RECT* clip);
// Shows the caret of the edited box when its selection is empty, else removes it.
void ShowTextCaret();
void RemoveTextCaret();
// Moves an existing caret to where its box now lies in the view (after scrolling or zooming).
void MoveTextCaret();
// Scrolling the caret into view: 0 minimal, 1 centred with a tolerance of 32 pixels, 2 centred
// with a tolerance of half the window (never horizontally).
void ScrollToCaret(int mode);
// "Abs: %ld  Spl: %ld" for the caret's paragraph and column.
void ShowCaretPosition();

// ---- Mouse --------------------------------------------------------------------------------------
// The character position under a view point; also sets hitPos, caretPara and caretColumn.
LONG TextHitTest(HGLOBAL state, POINT point);
// What a click of the text tool at the point means for the box: 0 nothing, 1 into the text,
// 2 inside the selection of the edited box, 4 into the left margin (a paragraph).
int ClickAnswer(HGLOBAL state, POINT point);
// A button-down (513, 516), a double click (515) or the paragraph request (1327).
void TextMouse(HGLOBAL state, UINT message, POINT point);
constexpr UINT kParagraphRequest = 1327;
// A press inside the selection of the edited box: the selected text is dragged to the place of
// the release (in its box, another box, or another document's window), moved with the left
// button or copied with the right one or with Ctrl held; without a mouse move the press is a
// click at `hit`.
void DragSelectedText(HGLOBAL state, UINT message, POINT point, LONG hit);

// ---- Changing the text --------------------------------------------------------------------------
// Replaces the edited box's selection (the selection taken off the screen first, the caret
// shown and scrolled into view after); false when no box is being edited.
bool ReplaceEditedSelection(const char* source, HGLOBAL runList, int mode);
// A box whose height follows its text (and that is in no chain) takes the text's height into
// its record.
void SettleTextHeight(HGLOBAL state);
// Beeps unless the edited box may be changed; true when it may.
bool EditedBoxWritable();

// ---- Keyboard -----------------------------------------------------------------------------------
// A character message while a box is being edited.
void TypeCharacter(BYTE c);
// Kinds of MoveCaret
constexpr int kCaretLeft = 1;
constexpr int kCaretRight = 2;
constexpr int kCaretUp = 3;
constexpr int kCaretDown = 4;
constexpr int kCaretLineStart = 5;
constexpr int kCaretLineEnd = 6;
constexpr int kCaretTextStart = 8;
constexpr int kCaretTextEnd = 9;
void MoveCaret(int kind, bool shift, bool control);

// The view's messages that text editing takes while a box of the view is being edited
// (characters, the editing commands, focus); true when taken.
bool TextViewMessage(HWND view, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- Commands -----------------------------------------------------------------------------------
// The editing commands while a box is being edited; false for ids that are not editing
// commands (they go on to the page).
bool EditCommand(UINT id);
// Whether `id` is taken by text editing while a box is being edited.
bool IsEditingCommand(UINT id);

// The word-character test of word movements and double clicks.
bool IsWordCharacter(BYTE c);

} // namespace text
