// The shell's calls into subsystems that start-up, the document windows and shut-down reach:
// settings, tool windows, menus, the file format, pages, text, rulers, scroll bars, the page
// sidebar, OLE, help. Each call stands where its subsystem takes part and does what the program
// can do there today; a subsystem that is built later fills in its own call.
#pragma once

#include <array>
#include <string>

#include "document/records.h"
#include "platform/kernel/wintypes.h"

// ---- Start-up and shut-down -------------------------------------------------------------------

// The values start-up takes from the settings file.
struct StartupSettings {
    int shell = 0; // [Defs] Shell
    int desk = 0;  // [Defs] Desk
    int holz = 0;  // [Defs] Holz
    // The "on" values of the tool windows: "mal", "werk", "color", "pal", "bru".
    std::array<int, 5> toolWindowOn{};
};
// Reads the settings file, fills the font menu and the recent-files list of the window menu.
StartupSettings ReadStartupSettings();
// The paper colour of new documents: [Defs] pr, pg, pb.
std::array<BYTE, 3> NewDocumentPaperColour();
// Writes [Defs] Shell, Desk and Holz at shut-down.
void WriteShutdownSettings();

// The program's 16- or 256-colour palette on screens of that depth.
void CreateScreenPalette(int depth);
// The information window shown during a plain start.
void ShowInformationWindow();
void CloseInformationWindow();
// "MainMenu", loaded once; 0 while the program has no menu bar.
HMENU LoadMainMenu();
void DestroyMainMenu(HMENU menu);
// The OLE client document "Quillset" / "Ole", and the server popup built from the registry.
void RegisterOleClientDocument();
void RevokeOleClientDocument();
void BuildOleServerPopup(HMENU mainMenu);
// Shell mode and the desk.
void ToggleShellMode();
void ToggleDesk();
bool DeskOpen();
void CloseDesk();
// The default colour palette of the tool windows.
void LoadDefaultPalette();
// Things shut-down releases: undo copies, a pending object operation, the dictionary.
void ReleaseUndoCopies();
void EndPendingObjectOperation();
void CloseDictionary();

// ---- Document windows --------------------------------------------------------------------------

// Reads the information block of a document file into the record's stored fields; false when
// there is none that can be read (the file then opens as a file without one).
bool ReadDocumentInformation(const char* path, DocumentRecord& into);
// Writes the view state of the current document into its file's information block.
void WriteViewState();
// Saves the current document (with an empty path through the save-as dialog); false when it
// was not saved.
bool SaveDocument();
// The current document for rendering without windows, opened by what the file is, as a window
// opens it: a document file with its information block and its pages read from the file when
// they are shown, a text file as a text document holding its text, an empty or no file a new
// document. Pages that cannot be read are reported on standard error. False, with the message
// in `error`, for a file that cannot be read, a damaged document file and a file named *.DTP
// that is no document; the second form writes the message to standard error.
bool OpenDocumentForBatch(const std::string& path, std::string& error);
bool OpenDocumentForBatch(const std::string& path);

// Parts of a document window made by other subsystems.
void CreateFrameScrollBars(HWND frame);
void ShowPageSidebar();
void CreateRulers();
void SetMeasuringUnit(WORD unitCommand);
void RelayoutView(HWND view);
// Pages: entering the stored current page, leaving the current page.
void EnterStoredPage();
void LeaveCurrentPage();
// The text box that fills the page of a plain-text document: empty (3015) or with the file's
// text (3016).
void CreatePageTextBox(const RECT& bounds);
// 3016 reads the file as a text file is read (from OEM when `oem`); the count of characters the
// code page lacks (0 when the file could not be read).
DWORD ReadTextIntoPageBox(const char* path, bool oem);
// Text editing state kept across activations.
void RestoreTextSelection();
// Paints the current document's view (the page, then the guide lines).
void PaintDocumentView(HWND view, HDC hdc, const RECT& area);

// The recent-files list of the window menu.
void AddRecentFile(const char* path);
// The tool windows: whether the toolbox or the paint tools are open, handing them over to the
// next frame, saving their layout (and the lists of the settings file with the last window).
bool ToolWindowsOpen();
void HandOverToolWindows(HWND nextFrame);
void SaveToolWindowLayout(bool withLists);
// An activated frame's tool: the open toolbox and paint-tool window show it.
void ShowDocumentToolInToolWindows();
// The tool-window commands (504, 519, 521, 16000, 16004: open or close; lParam 2 opens rolled
// up) and the colour items 1200 ... 1231 (Ctrl held: the second colour). False for others.
bool ToolWindowCommand(UINT id, LPARAM lParam);
// WM_MEASUREITEM and WM_DRAWITEM of the owner-drawn menu items; 0 for items of no one.
LRESULT OwnerDrawnMenuItem(UINT msg, LPARAM lParam);
// Menus of document frames.
bool FrameHasMenu(HWND frame);
void GiveFrameItsMenu(HWND frame);
void RemoveFrameMenu(HWND frame);
// The help window.
void QuitHelp();
