// The command router's pre-checks and operations, and the menu state rules.
#include "shell_fixture.h"

#include <QApplication>
#include <QWidget>
#include <functional>
#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "foundation/blocks.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/harness.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/vkeys.h"
#include "platform/user/win_ini.h"
#include "platform/user/window.h"
#include "shell/command_router.h"
#include "shell/document_windows.h"
#include "shell/menu_state.h"
#include "shell/shell_state.h"
#include "shell/startup.h"

namespace {

// ---- Menu state rules ------------------------------------------------------------------------

const MenuMark* find(const std::vector<MenuMark>& marks, UINT id) {
    // Returns a pointer into the caller's vector, valid as long as that vector lives unchanged, or
    // null if no mark was decided for the id.
    for (const MenuMark& m : marks)
        if (m.id == id) return &m;
    return nullptr;
}

// One row of the rule table: a function that alters default inputs, the menu id to look at and the
// two marks expected for it. The text names the row when a check fails.
struct RuleCase {
    const char* what;
    std::function<void(MenuStateInputs&)> state;
    UINT id;
    bool enabled;
    bool checked;
};

// Checks DecideMenuState on plain inputs, without a window or a running program. Enabled and
// checked are judged separately, since an item can be grayed and still carry its check mark, as
// "guides fixed without guides" shows.
TEST(MenuState, EachRuleGraysAndChecksByItsState) {
    using In = MenuStateInputs;
    // A row sets just the fields its rule needs and leaves the rest at their defaults. Zoom 300 is
    // 100 %, so 450 is 150 %. Line widths count in tenths of a millimetre: 20 is 2 mm.
    const RuleCase cases[] = {
        {"repeat without a last command", [](In&) {}, 414, false, false},
        {"repeat after a command", [](In& s) { s.lastCommand = 212; }, 414, true, false},
        {"save of an unchanged named file", [](In& s) { s.hasPath = true; }, 102, false, false},
        {"save of a changed named file", [](In& s) { s.hasPath = s.changed = true; }, 102, true,
         false},
        {"save of an unnamed file", [](In&) {}, 102, true, false},
        {"save all with one window", [](In& s) { s.documentWindows = 1; }, 105, false, false},
        {"save all and close with two", [](In& s) { s.documentWindows = 2; }, 106, true, false},
        {"undo without a copy", [](In&) {}, 200, false, false},
        {"back without history", [](In&) {}, 1303, false, false},
        {"toolbox open", [](In& s) { s.toolbox = true; }, 504, true, true},
        {"palette open", [](In& s) { s.palette = true; }, 16004, true, true},
        {"sidebar open", [](In& s) { s.sidebar = true; }, 1304, true, true},
        {"guides fixed without guides", [](In& s) { s.fileFlags = 0x10; }, 513, false, true},
        {"guides fixed with guides", [](In& s) { s.hasGuides = true; }, 513, true, false},
        {"vertical ruler", [](In& s) { s.viewFlags = 0x80; }, 506, true, true},
        {"paragraph ruler", [](In& s) { s.docFlags = 0x01; }, 502, true, true},
        {"crosshair", [](In& s) { s.fileFlags = 0x0100; }, 507, true, true},
        {"page edges", [](In& s) { s.viewFlags = 0x01; }, 130, true, true},
        {"whole width", [](In& s) { s.viewFlags = 0x20; }, 1011, true, true},
        {"next page without pages", [](In&) {}, 1301, false, false},
        {"next page with the sidebar", [](In& s) { s.sidebar = true; }, 1301, true, false},
        {"insert page with pages", [](In& s) { s.pageMode = 1; }, 1307, true, false},
        {"single pages", [](In& s) { s.pageMode = 1; }, 121, true, true},
        {"double pages with a band limit",
         [](In& s) {
             // The band limit grays double pages, but page mode 2 is still in force and keeps its
             // check mark.
             s.bandLimitH = 2;
             s.pageMode = 2;
         },
         122, false, true},
        {"zoom 150 %", [](In& s) { s.zoom = 450; }, 1003, true, true},
        {"zoom 100 % marks normal size", [](In& s) { s.zoom = 300; }, 1012, true, true},
        {"zoom 100 % is not 400 %", [](In& s) { s.zoom = 300; }, 1000, true, false},
        {"metafile import on a master page", [](In& s) { s.pageNumber = -1; }, 112, false, false},
        {"grid 200", [](In& s) { s.grid = 200; }, 604, true, true},
        {"no grid", [](In&) {}, 601, true, true},
        {"font entry outside editing", [](In&) {}, 1403, false, false},
        {"bold while editing", [](In& s) { s.editing = s.bold = true; }, 1101, true, true},
        {"bold with a mixed selection", [](In& s) { s.editing = s.bold = s.formatMixed = true; },
         1101, true, false},
        {"double underline bit",
         [](In& s) {
             // Character formats need editing as well as their bit: outside text editing the
             // format items are grayed, as the row for 1403 shows.
             s.editing = true;
             s.charBits = 0x02;
         },
         1111, true, true},
        {"decoration 64",
         [](In& s) {
             s.editing = true;
             s.charBits = 0x40;
         },
         1129, true, true},
        {"centred",
         [](In& s) {
             s.editing = true;
             s.alignment = 2;
         },
         1106, true, true},
        {"hyphenation 1",
         [](In& s) {
             s.editing = true;
             s.hyphenation = 1;
         },
         1121, true, true},
        {"line spacing 2",
         [](In& s) {
             s.editing = true;
             s.lineSpacing = 2;
         },
         1126, true, true},
        {"all characters", [](In& s) { s.editing = s.showAll = true; }, 1118, true, true},
        {"find next without text", [](In& s) { s.editing = true; }, 401, false, false},
        {"find next with a search text", [](In& s) { s.editing = s.hasSearchText = true; }, 401,
         true, false},
        {"calculate without a selection", [](In& s) { s.editing = true; }, 224, false, false},
        {"calculate with a selection", [](In& s) { s.editing = s.textSelected = true; }, 224, true,
         false},
        {"delete while editing", [](In& s) { s.editing = true; }, 204, true, false},
        {"copy with an object", [](In& s) { s.selectedCount = 1; }, 202, true, false},
        {"paste with an empty clipboard", [](In&) {}, 203, false, false},
        {"export one bitmap",
         [](In& s) {
             // A single bitmap (type 409) can be exported; the next row has the same count with
             // type 406 and is refused, so the type decides and not the number of objects.
             s.selectedCount = 1;
             s.singleType = 409;
         },
         415, true, false},
        {"export one rectangle",
         [](In& s) {
             s.selectedCount = 1;
             s.singleType = 406;
         },
         415, false, false},
        {"group one object", [](In& s) { s.selectedCount = 1; }, 208, false, false},
        {"group two objects", [](In& s) { s.selectedCount = 2; }, 208, true, false},
        {"group with the text tool",
         [](In& s) {
             // Two selected objects would allow grouping, as the row before shows, so the tool
             // alone causes the refusal here.
             s.selectedCount = 2;
             s.tool = 400;
         },
         208, false, false},
        {"duplicate with a paint tool",
         [](In& s) {
             // Again the tool overrules the selection: with 610 chosen, one selected object is not
             // enough for duplicating.
             s.selectedCount = 1;
             s.tool = 610;
         },
         212, false, false},
        {"ungroup a group",
         [](In& s) {
             s.selectedCount = 1;
             s.selectedGroups = 1;
         },
         209, true, false},
        {"to front alone on the page",
         [](In& s) {
             // The selected object is the only one at the top level, so there is nothing it could
             // be moved in front of.
             s.selectedCount = 1;
             s.topLevelCount = 1;
         },
         210, false, false},
        {"neutral object",
         [](In& s) {
             // Both flag fields keep their defaults, which stands for an object without
             // run-around, and so the neutral entry is checked.
             s.selectedCount = 1;
             s.singleType = 406;
         },
         253, true, true},
        {"run-around variant",
         [](In& s) {
             // Bit 0x01 in the second flag field switches run-around on and bit 0x08 in the first
             // picks the variant. Without 0x08 the next row gets 255 checked in place of 252.
             s.selectedCount = 1;
             s.singleFlagsB = 0x01;
             s.singleFlagsA = 0x08;
         },
         252, true, true},
        {"plain run-around",
         [](In& s) {
             s.selectedCount = 1;
             s.singleFlagsB = 0x01;
         },
         255, true, true},
        // The dialog then moves the first of them.
        {"position two objects", [](In& s) { s.selectedCount = 2; }, 256, true, false},
        {"position nothing", [](In& s) { s.selectedCount = 0; }, 256, false, false},
        {"bitmap area copy", [](In& s) { s.bitmapArea = true; }, 243, true, false},
        {"line width 2 mm", [](In& s) { s.lineWidth = 20; }, 1508, true, true},
        {"line kind 7", [](In& s) { s.lineKind = 7; }, 1520, true, true},
        {"fill of the selected shape",
         [](In& s) {
             // The object's own style wins over the current fill: the low digit of 0x24 is 4,
             // which is entry 1551 + 4 = 1555, although fillStyle is 0.
             s.selectedCount = 1;
             s.singleType = 413;
             s.singleStyle = 0x24;
             s.fillStyle = 0;
         },
         1555, true, true},
        {"its outline kind",
         [](In& s) {
             // The same style byte also holds the outline kind, so one object can have a mark in
             // both groups of entries.
             s.selectedCount = 1;
             s.singleType = 413;
             s.singleStyle = 0x24;
         },
         1558, true, true},
        {"current fill beside a line",
         [](In& s) {
             // Type 407 is a line and has no fill of its own. Its style byte is passed over and
             // the current fill 0 gives the mark at 1551.
             s.selectedCount = 1;
             s.singleType = 407;
             s.singleStyle = 0x24;
             s.fillStyle = 0;
         },
         1551, true, true},
        {"mirror a 4-bit bitmap",
         [](In& s) {
             s.selectedCount = 1;
             s.singleType = 409;
             s.singleBitmapDepth = 4;
         },
         1801, true, false},
        {"sharpen a 4-bit bitmap",
         [](In& s) {
             // Same picture as in the row before, but sharpening needs 24 bits per pixel, so depth
             // 4 grays it.
             s.selectedCount = 1;
             s.singleType = 409;
             s.singleBitmapDepth = 4;
         },
         1807, false, false},
        {"mirror a rotated bitmap (no target picture)",
         [](In& s) {
             // Depth 0 tells the rules that there is no picture to work on, even though one bitmap
             // object is selected. This is how a rotated bitmap loses commands such as mirroring.
             s.selectedCount = 1;
             s.singleType = 409;
             s.singleBitmapDepth = 0;
         },
         1801, false, false},
        {"sharpen a true-colour bitmap",
         [](In& s) {
             s.selectedCount = 1;
             s.singleType = 409;
             s.singleBitmapDepth = 24;
         },
         1807, true, false},
    };
    for (const RuleCase& c : cases) {
        // Fresh inputs for each row, so nothing set by one case reaches the next.
        MenuStateInputs in;
        c.state(in);
        std::vector<MenuMark> marks = DecideMenuState(in);
        const MenuMark* m = find(marks, c.id);
        // A missing mark stops the test, because the pointer is used right below. Wrong marks are
        // merely recorded and the remaining rows still run.
        ASSERT_NE(m, nullptr) << c.what;
        EXPECT_EQ(m->enabled, c.enabled) << c.what;
        EXPECT_EQ(m->checked, c.checked) << c.what;
    }
}

// ---- The router in a running program ---------------------------------------------------------

std::vector<WORD> popupCommands;
// An object handler that notes the argument of popup commands and answers 0 to everything. It is a
// plain function without a context of its own, which is why the list it fills is global and has to
// be cleared by the test.
LONG CALLBACK PopupRecorder(BYTE*, WORD message, WORD arg, void*) {
    if (message == objmsg::PopupCommand) popupCommands.push_back(arg);
    return 0;
}
// The object type that the popup test registers PopupRecorder for. The tool test uses the same
// number without registering a handler, as it needs no more than a record that can be selected.
constexpr std::int16_t kRecordingType = 420;

// Runs the program and sends commands to the view of its topmost window. Most tests set a document
// field to a known value, route a command and then check three things: the field, the result of
// the call and whether the command was remembered for repeating.
class RouterTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(startProgram());
        frame = TopmostDocumentWindow();
        view = ViewOfFrame(frame);
        ASSERT_NE(view, 0);
        DocumentOfWindow(frame);
    }
    // The routing state is global. It is reset before the base class takes the program down, so
    // that an open popup position or a paint view set by one test cannot steer the commands of the
    // next.
    void TearDown() override {
        ::Routing() = RoutingState{};
        ShellTest::TearDown();
    }
    // Passes on the router's result: 1 for a command refused during printing, 0 in the other cases
    // checked here.
    LRESULT route(UINT id, LPARAM lParam = 0) { return SendMessage(view, WM_COMMAND, id, lParam); }
    HWND frame = 0;
    HWND view = 0;
};

TEST_F(RouterTest, ThePrintingDocumentRefusesEveryCommandWithItsMessage) {
    Doc().docFlags |= doc::kPrinting;
    // With all view flags cleared, a page edge flag that is still off afterwards proves that the
    // command did not run.
    Doc().viewFlags = 0;
    harness::answerMessageBox(IDOK);
    EXPECT_EQ(route(routecmd::kPageEdges), 1);
    EXPECT_EQ(Doc().viewFlags & doc::kShowPageEdges, 0);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(harness::shownMessageBoxes()[0].text,
              "Das Dokument Quillset - (Ohne Namen) 1 wird gerade gedruckt!\n"
              "Warten sie bis der Druckvorgang abgeschlossen ist bzw. brechen sie das Drucken "
              "ab!");
    EXPECT_EQ(harness::shownMessageBoxes()[0].caption, "Quillset");
    EXPECT_FALSE(harness::beeps().empty());
    // The flag is taken back so that the document is not still marked as printing when the fixture
    // closes the program.
    Doc().docFlags &= static_cast<BYTE>(~doc::kPrinting);
}

TEST_F(RouterTest, AnOpenPopupTakesTheCommandEvenWithAMainMenuId) {
    RegisterObjectHandler(kRecordingType, PopupRecorder);
    // The list outlives a single test, so it must be emptied before the commands are counted.
    popupCommands.clear();
    CreateObject(kRecordingType, RECT{0, 0, 100, 100}, 0, 0);
    CreateObject(kRecordingType, RECT{0, 0, 50, 50}, 0, 0);
    ASSERT_EQ(ChainCount(Doc().currentPage.objects), 2);
    const WORD lastBefore = Doc().lastCommand;
    // The first round sends the main menu's page edge command, the second sends 2. The popup
    // position is set again in each round because a single command uses it up.
    for (UINT id : {102u, 2u}) {
        ::Routing().popupObjectPosition = 2; // the second object's popup is open
        Doc().viewFlags = 0;
        EXPECT_EQ(route(id == 2 ? id : routecmd::kPageEdges), 0);
        EXPECT_EQ(::Routing().popupObjectPosition, 0); // forgotten at once
        EXPECT_EQ(Doc().viewFlags, 0) << "the main-menu command must not run";
    }
    // Both ids arrived at the object unchanged and in the order they were sent.
    EXPECT_EQ(popupCommands, (std::vector<WORD>{routecmd::kPageEdges, 2}));
    // Commands given to a popup do not become the last command, so Repeat still refers to the main
    // menu.
    EXPECT_EQ(Doc().lastCommand, lastBefore);
    // Without an open popup the same id is the main menu's again.
    route(routecmd::kPageEdges);
    EXPECT_EQ(Doc().viewFlags & doc::kShowPageEdges, doc::kShowPageEdges);
    EXPECT_EQ(popupCommands.size(), 2u);
    // Takes the recorder out of the handler table again, so that objects of this type in later
    // tests do not reach it.
    RegisterObjectHandler(kRecordingType, nullptr);
}

TEST_F(RouterTest, F1HeldOpensTheHelpTopicInsteadOfRunningTheCommand) {
    Doc().viewFlags = 0;
    // The router looks at the key while the command runs, so F1 has to be down during route() and
    // released before the second attempt.
    harness::keyDown(VK_F1);
    EXPECT_EQ(route(routecmd::kPageEdges), 0);
    harness::keyUp(VK_F1);
    EXPECT_EQ(Doc().viewFlags, 0);
    ASSERT_EQ(harness::helpCalls().size(), 1u);
    // The help call carries the command id itself as its topic.
    EXPECT_EQ(harness::helpCalls()[0].data, routecmd::kPageEdges);
    EXPECT_EQ(Doc().lastCommand, 0);
    route(routecmd::kPageEdges);
    // The view flags were zeroed at the start, so the comparison also shows that no other flag was
    // touched.
    EXPECT_EQ(Doc().viewFlags, doc::kShowPageEdges);
    EXPECT_EQ(harness::helpCalls().size(), 1u);
}

TEST_F(RouterTest, RepeatDoesNothingAfterStartAndRepeatsTheLastCommandAfterwards) {
    ASSERT_EQ(Doc().lastCommand, 0);
    // A copy of the whole record, not a reference: it keeps the values from before the command for
    // comparison.
    const DocumentRecord before = Doc();
    EXPECT_EQ(route(routecmd::kRepeat), 0);
    EXPECT_EQ(Doc().lastCommand, 0);
    EXPECT_EQ(Doc().viewFlags, before.viewFlags);
    EXPECT_EQ(Doc().fileFlags, before.fileFlags);
    // The crosshair command is a toggle: the first call switches it on and repeating switches it
    // off. The last command stays the crosshair and does not become Repeat, which would otherwise
    // end up repeating itself.
    route(routecmd::kCrosshair);
    EXPECT_TRUE(Doc().fileFlags & doc::kCrosshair);
    route(routecmd::kRepeat);
    EXPECT_FALSE(Doc().fileFlags & doc::kCrosshair);
    EXPECT_EQ(Doc().lastCommand, routecmd::kCrosshair);
    // Opening a menu by key and the windows' questions to each other are not repeated.
    route(14001);
    route(routecmd::kNextWindow, routecmd::kWithoutAsking);
    route(routecmd::kIsShowingPath, 0);
    EXPECT_EQ(Doc().lastCommand, routecmd::kCrosshair);
}

TEST_F(RouterTest, ACommandWithoutItsOperationIsIgnoredAndNotRemembered) {
    // Gives the document a known last command, so that the loop can show that the ignored id does
    // not replace it.
    route(routecmd::kPageEdges);
    for (UINT id : {114u}) {
        EXPECT_FALSE(CommandAvailable(id)) << id;
        EXPECT_EQ(route(id), 0);
        EXPECT_EQ(Doc().lastCommand, routecmd::kPageEdges) << id;
    }
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
}

TEST_F(RouterTest, ToolSelectionStoresTheToolAndDeselects) {
    CreateObject(kRecordingType, RECT{0, 0, 100, 100}, 0, 0);
    BYTE* record = ChainFirst(Doc().currentPage.objects);
    ASSERT_NE(record, nullptr);
    // Selected by hand and counted again, so that the later count of 0 is the work of the tool
    // change.
    record[obj::kFlagsA] |= obj::kSelected;
    RecountSelection();
    ASSERT_EQ(Doc().selectedCount, 1);
    // Makes the last command non-zero first. Without this the 0 expected after the tool change
    // would prove nothing.
    route(routecmd::kPageEdges);
    // The low word holds the tool and the high word tells whether it was chosen by key. The flag
    // follows the latest choice, so the next call with 0 clears it.
    route(routecmd::kSelectTool, MAKELPARAM(406, 1)); // the rectangle tool, by key
    EXPECT_EQ(Doc().tool, 406);
    EXPECT_EQ(Doc().lastCommand, 0);
    EXPECT_EQ(Doc().selectedCount, 0);
    EXPECT_TRUE(::Routing().toolChosenByKey);
    route(routecmd::kSelectTool, MAKELPARAM(401, 0));
    EXPECT_EQ(Doc().tool, 401);
    EXPECT_FALSE(::Routing().toolChosenByKey);
    // The view being painted on keeps the selection tool.
    ::Routing().paintView = view;
    // With the paint view set to this view, the tool asked for is not stored and the selection
    // tool is used in its place.
    route(routecmd::kSelectTool, MAKELPARAM(610, 0));
    EXPECT_EQ(Doc().tool, doc::kSelectionTool);
}

TEST_F(RouterTest, ColourKeysAndGridSpacing) {
    route(531);
    // A COLORREF is laid out as 0x00BBGGRR, so 0x008000 is a dark green and the 0x000080 below is
    // a dark red.
    EXPECT_EQ(CurrentDrawingAttributes().firstColor, 0x008000u);
    route(530);
    EXPECT_EQ(CurrentDrawingAttributes().firstColor, 0x000080u);
    // Choosing a spacing sets both axes and switches the grid on in one step. 601 does the
    // reverse: spacing 0 and the grid off.
    route(604);
    EXPECT_EQ(Doc().gridX, 200);
    EXPECT_EQ(Doc().gridY, 200);
    EXPECT_TRUE(Doc().docFlags & doc::kGridActive);
    route(600); // keeps the spacing
    EXPECT_EQ(Doc().gridX, 200);
    route(601);
    EXPECT_EQ(Doc().gridX, 0);
    EXPECT_FALSE(Doc().docFlags & doc::kGridActive);
}

TEST_F(RouterTest, TheFrameShowsTheMainMenuAndSetsItsStateBeforeItOpens) {
    HMENU menu = GetMenu(frame);
    ASSERT_NE(menu, 0);
    // The menu belongs to the shell and is shared by the frames. Its marks therefore describe the
    // document for which WM_INITMENU was last handled, and the test has to send that message again
    // after every change of document.
    EXPECT_EQ(menu, Shell().mainMenu);
    SendMessage(frame, WM_INITMENU, menu, 0);
    // Reads the marks as they were last set and does not refresh them, unlike a fresh WM_INITMENU.
    auto state = [menu](UINT id) { return GetMenuState(menu, id, MF_BYCOMMAND); };
    EXPECT_TRUE(state(routecmd::kRepeat) & MF_GRAYED);
    EXPECT_TRUE(state(routecmd::kSaveAll) & MF_GRAYED); // one window
    EXPECT_FALSE(state(routecmd::kNewDocument) & MF_GRAYED);
    EXPECT_TRUE(state(1101) & MF_GRAYED); // no operation yet
    // Gives the first document a last command before the second one opens, so that the two differ
    // in whether Repeat is available.
    route(routecmd::kPageEdges);
    openThroughStrip(opencmd::kNewDocument, "");
    HWND second = TopmostDocumentWindow();
    ASSERT_NE(second, frame);
    EXPECT_EQ(GetMenu(second), menu); // one menu for every frame
    SendMessage(second, WM_INITMENU, menu, 0);
    EXPECT_TRUE(state(routecmd::kRepeat) & MF_GRAYED); // the new document has no last command
    EXPECT_FALSE(state(routecmd::kSaveAll) & MF_GRAYED);
    // Makes the first document current again before its frame sets the marks. Repeat is then
    // available, because the last command is kept per document.
    DocumentOfWindow(frame);
    SendMessage(frame, WM_INITMENU, menu, 0);
    EXPECT_FALSE(state(routecmd::kRepeat) & MF_GRAYED);
    // The check mark is compared with the flag's present value instead of a fixed one, since the
    // commands before may have left it on or off. The next toggle must then turn it round.
    const bool edges = (Doc().viewFlags & doc::kShowPageEdges) != 0;
    EXPECT_EQ((state(routecmd::kPageEdges) & MF_CHECKED) != 0, edges);
    route(routecmd::kPageEdges);
    SendMessage(frame, WM_INITMENU, menu, 0);
    EXPECT_EQ((state(routecmd::kPageEdges) & MF_CHECKED) != 0, !edges);
}

TEST_F(RouterTest, AltLetterInTheLoopOpensThatMenuOfTheActiveFrame) {
    HMENU menu = GetMenu(frame);
    ASSERT_NE(menu, 0);
    // Empties the queue left from the start, so that the loop below deals with nothing but the
    // typed keys.
    runUntilIdle();
    struct Case {
        WORD key;
        const char* text;
        int popup;
    };
    const Case cases[] = {{'D', "d", 0}, {'I', "i", 5}, {'H', "h", 10}};
    for (const Case& c : cases) {
        harness::keyDown(VK_MENU);
        harness::typeKey(c.key, c.text);
        harness::keyUp(VK_MENU);
        // Queued keys are handled first. Once the loop has nothing left to do, this handler posts
        // the quit message, without which RunMessageLoop would go on waiting.
        harness::setIdleHandler([] {
            PostQuitMessage(0);
            return true;
        });
        RunMessageLoop();
        harness::setIdleHandler(nullptr);
        EXPECT_FALSE(Shell().reroute);
        EXPECT_EQ(platform::openMenuBarPopup(frame), GetSubMenu(menu, c.popup)) << c.text;
        // The open menu is closed before the next round, because a popup left open would take the
        // following key for itself.
        if (QWidget* open = QApplication::activePopupWidget()) open->close();
    }
}

} // namespace

namespace {

// "Über &Quill ..." is offered and shows the information window, which a click closes; the
// file association is written again.
TEST_F(RouterTest, AboutShowsTheInformationWindowUntilItIsClicked) {
    HMENU menu = GetMenu(frame);
    SendMessage(frame, WM_INITMENU, menu, 0);
    EXPECT_FALSE(GetMenuState(menu, 804, MF_BYCOMMAND) & MF_GRAYED);
    // A different value is stored first, so that the text found later must have been written by
    // the command.
    WriteProfileString("Extensions", "DTP", "alt");
    ASSERT_EQ(FindWindow("inf", nullptr), 0);
    route(804);
    // The window is looked for after the queue has run empty, which gives it time to be created
    // and shown.
    runUntilIdle();
    HWND info = FindWindow("inf", nullptr);
    ASSERT_NE(info, 0);
    EXPECT_TRUE(IsWindowVisible(info));
    char association[300] = {};
    GetProfileString("Extensions", "DTP", "", association, sizeof association);
    EXPECT_NE(std::string(association).find(" ^.DTP"), std::string::npos);
    EXPECT_TRUE(harness::helpCalls().empty()) << "no help page instead";
    RECT r{};
    GetWindowRect(info, &r);
    // GetWindowRect gives screen coordinates, and the click goes to the middle of the window. It
    // takes effect through the queue, hence the second run until idle before checking that the
    // window is gone.
    harness::click(harness::Button::Left, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    runUntilIdle();
    EXPECT_EQ(FindWindow("inf", nullptr), 0);
}

} // namespace

namespace {

// A second click on a dialog's menu item while the dialog is still coming up arrives as a
// queued command: it opens no second dialog.
TEST_F(RouterTest, ASecondClickOnASlowDialogsItemOpensItOnce) {
    // Counts how often the script was entered. The captured reference is good because route() does
    // not return before the dialog has closed.
    int scripts = 0;
    harness::onDialog("PGDLG", [&](HWND dialog) {
        ++scripts;
        // The second click, queued meanwhile, reaches the frame from the dialog's own loop;
        // then the dialog is cancelled.
        PostMessage(frame, WM_COMMAND, 111, 0);
        // Both messages are posted, not sent, so they are handled by the dialog's loop after the
        // script returns. Cancel comes second, so the repeated command is dealt with while the
        // dialog is still open.
        PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    route(111);
    // A second command that had been put off instead of dropped would open its dialog here, before
    // the counts are checked.
    runUntilIdle();
    EXPECT_EQ(scripts, 1);
    int count = 0;
    // The harness lists dialogs by name as they are shown. This count would also catch a second
    // dialog for which no script was left.
    for (const std::string& name : harness::shownDialogs())
        if (name == "PGDLG") ++count;
    EXPECT_EQ(count, 1) << "one settings dialog";
    // With the dialog gone the item works again.
    harness::onDialog("PGDLG", [](HWND dialog) { harness::clickDialogItem(dialog, IDCANCEL); });
    route(111);
    runUntilIdle();
    // No script left over means that the second one was used, so the dialog did open again.
    EXPECT_EQ(harness::pendingDialogScripts(), 0);
}

} // namespace
