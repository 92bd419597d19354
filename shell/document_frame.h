// The two windows of an open document: the top-level frame (class "DoC", DOCUPROC) and the
// view that fills it (class "DC", DDOCUPROC). Frame word 0 holds the view; view word 0 holds
// the block of the document record.
#pragma once

#include "platform/kernel/wintypes.h"

#ifndef CALLBACK
#define CALLBACK
#endif

constexpr const char* kDocumentFrameClass = "DoC";
constexpr const char* kDocumentViewClass = "DC";

// Messages every frame understands.
constexpr UINT kFrameMenuPlace = 4024; // wParam non-zero: the strip shows the menu
constexpr UINT kRedrawFrame = 0x0530;
constexpr UINT kActivateAppState = 0x1105;

LRESULT CALLBACK DOCUPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK DDOCUPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Registers "DoC" and "DC" and tells the document model how to recognise a frame.
bool RegisterDocumentClasses();
