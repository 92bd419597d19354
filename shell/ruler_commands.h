// The view's side of the rulers and the page sidebar: creating the rulers a document opens with,
// the ruler and sidebar commands, and the messages the rulers send to the view.
#pragma once

#include "platform/kernel/wintypes.h"

// The rulers the current document's flags ask for, created and told the unit, the scales and
// the zero point (the window position of the document origin).
void OpenDocumentRulers(HWND view);
// Puts the rulers' zero point on the document origin (once the opened view is laid out).
void AlignRulersWithDocument();
// Commands 502, 505, 506: toggle the paragraph, horizontal or vertical ruler.
void ToggleRulerCommand(HWND view, UINT id);
// Sends the current unit's scales to the ruler (after a change of zoom).
void TellRulerScales();
// Messages 1132, 1135 and 1136 from the rulers; true when taken.
bool HandleRulerMessage(HWND view, UINT msg, WPARAM wParam, LPARAM lParam);
// Mouse moves in the view move the rulers' marks.
void FollowMouseOnRulers(LPARAM viewPoint);
