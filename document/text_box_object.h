// The page-object side of text boxes (type 405): frame drawing, size rules, outline, popup menu
// and the option bits of the box. Text storage, layout, painting and editing belong to the text
// engine, which installs its services here; until it does, a text box is an empty frame.
#pragma once

#include "platform/kernel/wintypes.h"

namespace textbox {
// The options word of a box (first word of its box record in the text state).
constexpr WORD kWriteProtected = 0x0001;
constexpr WORD kOnPath = 0x0004;
constexpr WORD kOption10 = 0x0010; // popup command 111
constexpr WORD kFixedLineCount = 0x0020;
constexpr WORD kNotSelectable = 0x0080;
constexpr WORD kFixedHeight = 0x0200;
constexpr WORD kHeightFollowsText = 0x0400;
constexpr WORD kOverflows = 0x0800;

constexpr LONG kMinWidth = 1000;     // 10 mm
constexpr WORD kFieldKindPage = 107; // a master-page field of the page's own number

// Answers of the text engine's position test.
constexpr int kInText = 1;
constexpr int kInTextEnd = 2;
constexpr int kOnEdge = 3;
constexpr int kOnMark = 4;

// Edit modes with which editing starts.
constexpr WORD kEditByDoubleClick = 515;
constexpr WORD kEditAtMark = 1327;

// The popup submenus of "PO" and their commands.
constexpr int kFieldSubmenu = 1;
constexpr int kBoxSubmenu = 3;
constexpr UINT kCmdFixedLineCount = 102;
constexpr UINT kCmdGrayed = 106;
constexpr UINT kCmdPageField = 107;
constexpr UINT kCmdWriteProtect = 108;
constexpr UINT kCmdNotSelectable = 109;
constexpr UINT kCmdFixedHeight = 110;
constexpr UINT kCmdOption10 = 111;

constexpr WORD kTextTool = 400;
constexpr UINT kToolCommand = 3005;
constexpr UINT kLabelString = 1000; // "Text"
} // namespace textbox

// Services of the text engine. Any entry may be null: the handler then skips that step.
struct TextBoxEngine {
    HGLOBAL (*createState)(LONG widthPixels, LONG heightPixels) = nullptr; // 0 on failure
    void (*insertText)(HGLOBAL state, HGLOBAL text) = nullptr;
    void (*resizeState)(HGLOBAL state, LONG widthPixels, LONG heightPixels) = nullptr;
    void (*freeState)(HGLOBAL state) = nullptr;
    WORD (*options)(HGLOBAL state) = nullptr;
    void (*setOptions)(HGLOBAL state, WORD options) = nullptr;
    void (*setRotation)(HGLOBAL state, std::int16_t angle) = nullptr;
    void (*layout)(BYTE* record) = nullptr;
    void (*paintText)(BYTE* record) = nullptr;
    int (*locate)(BYTE* record, LONG x, LONG y) = nullptr; // kInText ... kOnMark, else 0
    void (*startEditing)(BYTE* record, LONG x, LONG y, WORD mode) = nullptr;
    bool (*isEditing)(const BYTE* record) = nullptr;
    void (*endEditing)() = nullptr;
    void (*unlinkFromFlow)(BYTE* record) = nullptr; // keeps the box's text
    // A chained box is deleted by the user: its neighbours are joined and take its text.
    void (*removeFromFlow)(BYTE* record) = nullptr;
    // Sets a field box's text for the page shown (arg as RefreshFields gives it).
    LONG (*refreshFieldText)(BYTE* record, WORD arg) = nullptr;
    HGLOBAL (*createPath)(BYTE* record) = nullptr;
    // Text on a path: the path's own answers to messages 2, 4, 11, 18 and the frame of 1.
    LONG (*pathMessage)(BYTE* record, WORD message, WORD arg, void* data) = nullptr;
    // The page as it is kept for undo before a popup command changes the box.
    void (*storeUndo)() = nullptr;
};
void SetTextBoxEngine(const TextBoxEngine& engine);

// What new boxes start with: the current field kind and text-box mode (1 height follows the
// text, 2 fixed height, 3 text on a path, other values plain).
struct TextBoxDefaults {
    BYTE fieldKind = 1;
    int mode = 0;
};
TextBoxDefaults& CurrentTextBoxDefaults();

LONG TextBoxObjectMessage(BYTE* record, WORD message, WORD arg, void* data);
