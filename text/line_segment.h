// The positioned pieces of one laid-out paragraph and the state of the line being built.
#pragma once

#include <cstdint>

#include "platform/kernel/wintypes.h"

namespace text {

// Size of one segment as the segment array counts it (it grows 10 items at a time).
constexpr int kLineSegmentBytes = 19;
constexpr int kSegmentGrowth = 10;

// segFlags
constexpr BYTE kSegVisible = 0x01;    // starts with a character above 32
constexpr BYTE kSegHyphen = 0x02;     // ends in an automatic hyphen (drawn, not counted)
constexpr BYTE kSegNoMetrics = 0x04;  // line ascent and height not filled in yet
constexpr BYTE kSegNotAligned = 0x08; // not yet moved by the line's alignment
constexpr BYTE kSegLeaderMask = 0x30; // leader of a tab segment, bits 4-5
constexpr int kSegLeaderShift = 4;

enum Leader : int { kLeaderNone = 0, kLeaderDashes = 1, kLeaderDots = 2, kLeaderMiddleDots = 3 };

// One piece of text of one style: a word, part of a word or a run of blanks. Lengths are
// text units; x is from the left edge of the box, lineTop from the top of the paragraph.
struct LineSegment {
    std::uint32_t start = 0;      // position of the first character
    std::uint16_t count = 0;      // characters (an automatic hyphen is not counted)
    std::int32_t x = 0;           // left edge
    std::uint16_t lineTop = 0;    // top of the segment's line
    std::uint16_t ascent = 0;     // the line's ascent (largest of its segments)
    std::uint16_t width = 0;      // tab segment: distance to the tab's end
    std::uint16_t lineHeight = 0; // height of the line
    BYTE segFlags = 0;
};

inline int SegmentLeader(const LineSegment& s) {
    return (s.segFlags & kSegLeaderMask) >> kSegLeaderShift;
}

// lineFlags
constexpr BYTE kLineHasSegment = 0x01; // the current line already holds a segment
constexpr BYTE kLineBroken = 0x02;     // a line break has happened in this paragraph

// The line under construction while a paragraph is laid out.
struct LineState {
    std::int32_t segmentCount = 0;
    std::int32_t x = 0;         // current x
    std::int32_t leftLimit = 0; // free interval of the current line
    std::int32_t rightLimit = 0;
    std::int32_t ascent = 0; // of the current line so far
    std::int32_t height = 0;
    BYTE flags = 0;
    std::int16_t selectedStyle = -1; // style whose fonts are selected, -1 = none
    BYTE paragraph = 0;              // paragraph byte of the paragraph being laid out
    BYTE spacing = 0;                // its line spacing
};

} // namespace text
