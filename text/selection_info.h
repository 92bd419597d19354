// The selection of a text box as the formatting commands, the fonts menu and the rulers see
// it: one record that describes the style at the selection and which attributes vary across
// it, and the one routine that merges changed attributes into the selected characters.
#pragma once

#include "platform/kernel/wintypes.h"
#include "text/text_state.h"

namespace text {

// Which fields of SelectionInfo::style a change carries.
struct ApplyFlags {
    bool colour = false;
    bool face = false; // face name, character set, pitch and family, kerning mode
    bool size = false; // height and width
    bool weight = false;
    bool italic = false;
    bool decoration = false; // decoration and effects together
    bool paragraph = false;
    bool spacing = false;
    bool relayout = false; // only recompute the height and lay the text out again
};

// Which attributes differ somewhere in the selection from those of its first character.
struct MixedFlags {
    bool styles = false; // more than one style
    bool face = false;
    bool size = false;
    bool weight = false;
    bool italic = false;
    bool decoration = false; // decoration and effects as one value
    bool colour = false;
};

struct SelectionInfo {
    HGLOBAL charsHandle = 0;
    LONG length = 0;
    LONG first = 0; // the ordered selection
    LONG last = 0;
    LONG lastEdit = 0;
    // Addresses in the working copy, valid while the state stays active (for the rulers).
    RECT* box = nullptr;
    std::int16_t* firstIndent = nullptr;
    WORD* tabs = nullptr;
    CharStyle style; // at the selection start; paragraph and spacing of its paragraph
    ApplyFlags apply;
    MixedFlags mixed;
    bool showAll = false;
    std::int16_t angle = 0;
};

// How much GetSelectionInfo fills in.
constexpr int kInfoPositions = 1;
constexpr int kInfoRulers = 2;
constexpr int kInfoAll = 3;

// Describes the selection of `state`; 0 (and `info` cleared) when the state cannot be
// activated. The mixed flags cover the whole selection.
int GetSelectionInfo(HGLOBAL state, SelectionInfo& info, int depth = kInfoAll);

// Copies the flagged fields of `from` into `into`.
void MergeStyle(CharStyle& into, const CharStyle& from, const ApplyFlags& apply);

// Merges the flagged fields of info.style into the styles of the selection of `state` (a
// paragraph or spacing change covers whole paragraphs; an empty selection changes the style
// the next typed text takes), then lays out and redraws. A differing showAll only toggles that
// option. Always 1.
int ApplyFormatChange(HGLOBAL state, const SelectionInfo& info);

} // namespace text
