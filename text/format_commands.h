// The commands of the "&Schrift" and "&Text" menus and the colour command on the text being
// edited: each reads the selection's format, changes some of its fields and merges them into
// the selected characters.
#pragma once

#include "platform/kernel/wintypes.h"

namespace text {

namespace formatcmd {
constexpr UINT kNormal = 1100;
constexpr UINT kBold = 1101;
constexpr UINT kItalic = 1102;
constexpr UINT kFontDialog = 1103;
constexpr UINT kAlignLeftCmd = 1104; // ... 1107 right, centred, justified
constexpr UINT kJustify = 1107;
constexpr UINT kUnderline = 1108;
constexpr UINT kSuperscript = 1109;
constexpr UINT kSubscript = 1110;
constexpr UINT kBoldUnderline = 1111; // ... 1115, then 1129 and 1130: the other decorations
constexpr UINT kWordsOnly = 1116;
constexpr UINT kNoGaps = 1117;
constexpr UINT kShowAll = 1118;
constexpr UINT kTaller = 1119;
constexpr UINT kSmaller = 1120;
constexpr UINT kHyphenate = 1121;     // ... 1123: hyphenation modes 1 to 3
constexpr UINT kSingleSpacing = 1124; // ... 1128 double spacing
constexpr UINT kDoubleSpacing = 1128;
constexpr UINT kRelief = 1129;
constexpr UINT kOutline = 1130;
constexpr UINT kKerningWider = 1131;
constexpr UINT kKerningNarrower = 1132;
constexpr UINT kWider = 1133;
constexpr UINT kNarrower = 1134;
constexpr UINT kApplyColour = 3003;
} // namespace formatcmd

// The decoration a command toggles (1108, 1111 ... 1115, 1129, 1130), 0 for other ids.
BYTE DecorationOfCommand(UINT id);

// Whether `id` is one of the format commands (1100 ... 1134, 3003).
bool IsFormatCommand(UINT id);

// Runs a format command on the selection of `state`. 3003 applies `colour`. False for ids that
// are not format commands.
bool FormatCommandOn(HGLOBAL state, UINT id, COLORREF colour);

// The same on the edited box, with the first colour of the drawing attributes for 3003; false
// (nothing done) when no box is being edited or the id is not a format command.
bool FormatCommand(UINT id);

} // namespace text
