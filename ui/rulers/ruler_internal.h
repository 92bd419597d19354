// Shared between the ruler windows' files.
#pragma once

#include "platform/kernel/wintypes.h"
#include "ui/rulers/rulers.h"

constexpr const char* kHorizontalRulerClass = "SkhClass";
constexpr const char* kVerticalRulerClass = "SkvClass";
constexpr const char* kCornerClass = "SkmClass";

// The set of the view that owns a ruler window.
bool RulerSetOf(HWND rulerWindow, RulerSet* set);
int HorizontalRulerHeight(const RulerSet& set);

// The mouse marks, drawn inverted: moving one inverts it at the old place and at the new one.
void MoveRulerMarks(RulerSet& set, int x, int y);
void HideRulerMarks(RulerSet& set);

void PaintRuler(HWND ruler, bool horizontal);
void DrawCornerBox(HDC hdc, bool pressed);
void PaintParagraphRuler(HDC hdc, const ParagraphRulerData& data, int width);
// A light grey face inside a raised bevel.
void PaintBevel(HDC hdc, const RECT& r, bool pressed);

// A press whose release is already waiting is dropped.
bool ReleaseQueued(HWND hwnd, UINT downMessage);
// Double clicks taken as presses.
UINT PressOfClick(UINT msg);
// Mouse input of the corner box and of the rulers; true when taken.
bool HandleCornerMouse(HWND corner, UINT msg, LPARAM lParam);
bool HandleRulerMouse(HWND ruler, bool horizontal, UINT msg, LPARAM lParam);
// Press, drag and release on the paragraph ruler; true when taken.
bool HandleParagraphMouse(HWND ruler, UINT msg, LPARAM lParam);
