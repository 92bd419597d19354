// Status texts and the progress bar in the caption strip of the current document's window.
#pragma once

#include "platform/kernel/wintypes.h"

constexpr int kStatusLength = 31;
constexpr int kProgressWidth = 200;
// Posted to the frame when an operation reports its end; the frame redraws and the bar goes.
constexpr UINT kProgressDone = 1328;

// Formats string `id` of the string table with wsprintf arguments, cut to 31 characters, and
// shows it when it differs from the text shown last. Id 0 clears the status. Nothing is shown
// while the document asks for no status in its title.
void ShowStatus(UINT id, ...);
// Shows a text formatted by the caller (the read-outs with real numbers, which wsprintf cannot
// format) by the same rules: cut to 31 characters, shown when it differs from the last one.
void ShowStatusText(const char* text);
// The text shown last (empty after a clear).
const char* LastStatusText();
// A 200-px bar with "%i%%" centred in it.
void ShowProgress(int percent);
// Long operations: the bar at most every 100 ms; at the end the frame is asked to redraw.
void ReportProgress(LONG done, LONG total);
// The percentage ReportProgress shows, computed without overflow; 0 for a total of 0.
int ProgressPercent(LONG done, LONG total);
// Forgets the last text and the progress clock (tests).
void ResetStatus();
