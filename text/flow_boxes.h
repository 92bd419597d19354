// Flow boxes as the user makes them: the corner square of a fixed-height box opens the chain
// popup; from there a new flow box is drawn after the box, the box is chained to another one
// with the chain tool, or the text that does not fit is cut off.
#pragma once

#include "platform/kernel/wintypes.h"

namespace text {

constexpr UINT kCmdChainToText = 11600; // "Verketten mit Text"
constexpr UINT kCmdDrawFlowBox = 11601; // "Fließkasten aufziehen"
constexpr UINT kCmdCutRest = 11602;     // "Rest Abschneiden"
constexpr int kChainSubmenu = 2;        // of menu "POP1"
constexpr WORD kChainTool = 16010;
constexpr WORD kTextBoxTool = 429;
constexpr int kFlowBoxMode = 2; // text-box mode of flow boxes: fixed height
constexpr UINT kChainRefusedMessage = 51;

// The text box of the current page whose corner square (16 to 3 pixels in from its lower right
// corner) holds the view point; boxes of fixed height have one.
BYTE* FlowCornerAt(POINT viewPoint);

// Modes of ChainPopup
constexpr int kChainShow = 0;
constexpr int kChainClick = 1;
// kChainShow: the popup of the corner of `record` at the cursor; the box becomes the chain
// source and the chosen command is carried out. kChainClick: a click of the chain tool on
// `record` (null for none) links the source to it, or beeps and explains; the tool returns to
// the text tool either way.
void ChainPopup(int mode, BYTE* record);
// The popup commands for the chain source; false for other ids.
bool ChainCommand(UINT id);
// The box the chain commands work on (0 for none).
LONG ChainSource();
void SetChainSource(LONG id);

// A text box has just been drawn with the text-box tool: while a flow box is being drawn it is
// linked after the chain source (true), instead of becoming the edited box.
bool LinkDrawnFlowBox(BYTE* record);

// How the chain commands select a tool (the shell's tool selection); without one the document's
// tool is set directly.
using ToolSelector = void (*)(WORD tool);
void SetToolSelector(ToolSelector selector);

} // namespace text
