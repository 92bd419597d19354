// The second scene of the rendering benchmark: every shape kind through the program's own
// shape handlers (filled, hatched, outlined, dashed, with arrowheads, rotated, rounded, pies and
// ruled areas), and the same picture as SVG.
#pragma once

#include <string>

// Fills the current page of the working copy with `count` shapes cycling through the kinds, or
// all of kind `only` (0 ... ShapeKindCount() - 1).
void SetUpShapeScene(int count, int only = -1);
int ShapeKindCount();
// What kind `k` is, for the report.
std::string ShapeKindName(int k);
// SVG elements of the scene's objects (without the document frame), in view pixels.
std::string ShapeSceneSvg();
