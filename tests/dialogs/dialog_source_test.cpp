// DIALOG statements of the resource source language and the program's own dialog templates.
#include <gtest/gtest.h>

#include "platform/dialogs/dialog_template.h"
#include "platform/user/controls.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "resources/compiler/module.h"
#include "resources/compiler/parser.h"

namespace {

// Compiles the source and decodes the one resource it must yield. The result is false if compiling
// fails, if there is not exactly one resource, if that is no DIALOG, or if its bytes do not
// decode, so a true result covers both the compiler and the template decoder.
bool compileDialog(const std::string& source, DialogTemplate& out,
                   std::vector<std::string>* errorsOut = nullptr) {
    quillrc::Module m;
    std::vector<std::string> errors;
    bool ok = quillrc::compileSource(source, "test.rc", ".", m, errors);
    // Copied before the checks below can return, since the caller that wants the messages expects
    // a failure.
    if (errorsOut) *errorsOut = errors;
    if (!ok || m.resources.size() != 1 || m.resources[0].type.id != RT_DIALOG) return false;
    const auto& data = m.resources[0].data;
    return dialog_template::decode(data.data(), data.size(), out);
}

TEST(DialogSource, StatementsBecomeControlsWithTheirDefaultStyles) {
    DialogTemplate t;
    ASSERT_TRUE(compileDialog(R"(
        TEST DIALOG 10, 20, 200, 100
        STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION
        CAPTION "Einstellungen"
        BEGIN
            LTEXT "&Titel:", IDC_STATIC, 4, 6, 40, 8
            EDITTEXT 153, 50, 4, 100, 12, ES_UPPERCASE
            CHECKBOX "Backup", 139, 4, 20, 80, 10, NOT WS_TABSTOP
            CONTROL "", 170, "PapS", WS_BORDER | 0x100, 4, 40, 20, 20
            DEFPUSHBUTTON "OK", 1, 100, 80, 40, 14
        END)",
                              t));
    EXPECT_EQ(t.caption, "Einstellungen");
    EXPECT_EQ(t.style, DS_MODALFRAME | WS_POPUP | WS_CAPTION);
    EXPECT_EQ(t.cx, 200);
    ASSERT_EQ(t.items.size(), 5u);
    // IDC_STATIC is -1, which reads 0xFFFF in the 16-bit id.
    EXPECT_EQ(t.items[0].id, 0xFFFF);
    EXPECT_EQ(t.items[0].className, "static");
    EXPECT_EQ(t.items[0].style & WS_GROUP, WS_GROUP);
    EXPECT_EQ(t.items[1].className, "edit");
    // ES_UPPERCASE comes from the source, the tab stop and the border from the statement's
    // defaults; the mask leaves other default bits out of the comparison.
    EXPECT_EQ(t.items[1].style & (ES_UPPERCASE | WS_TABSTOP | WS_BORDER),
              ES_UPPERCASE | WS_TABSTOP | WS_BORDER);
    EXPECT_EQ(t.items[2].style & WS_TABSTOP, 0u) << "NOT takes a default bit away";
    // Button kinds are numbers in the low style bits, not single flags, so they are compared under
    // BS_TYPEMASK.
    EXPECT_EQ(t.items[2].style & BS_TYPEMASK, BS_CHECKBOX);
    EXPECT_EQ(t.items[3].className, "PapS");
    // Compared whole: CONTROL adds nothing but WS_CHILD and WS_VISIBLE to the style written in the
    // source.
    EXPECT_EQ(t.items[3].style, WS_CHILD | WS_VISIBLE | WS_BORDER | 0x100);
    EXPECT_EQ(t.items[4].style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(t.items[4].x, 100);
    for (const auto& i : t.items)
        EXPECT_TRUE(i.style & WS_VISIBLE);
}

// Each source has one mistake: a missing fourth coordinate, an unknown style name, a word that
// starts no control, and an id of 70000, above the 16-bit limit of 65535. Only the first message
// is examined, and it need only contain the expected piece.
TEST(DialogSource, MistakesAreReportedWithTheirLine) {
    struct Case {
        const char* source;
        const char* message;
    } cases[] = {
        {"D DIALOG 1, 2, 3\nBEGIN END", "expected ','"},
        {"D DIALOG 1, 2, 3, 4\nSTYLE WS_NOSUCH\nBEGIN END", "expected a style"},
        {"D DIALOG 1, 2, 3, 4\nBEGIN\n BUTTON \"x\", 1, 2, 3, 4, 5\nEND", "expected a control"},
        {"D DIALOG 1, 2, 3, 4\nBEGIN\n EDITTEXT 70000, 1, 2, 3, 4\nEND", "control id"},
    };
    for (const Case& c : cases) {
        DialogTemplate t;
        std::vector<std::string> errors;
        EXPECT_FALSE(compileDialog(c.source, t, &errors)) << c.source;
        ASSERT_FALSE(errors.empty()) << c.source;
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
        // rfind with position 0 can match only at the start, so this asks whether the message
        // begins with the file name that compileDialog passes.
        EXPECT_EQ(errors[0].rfind("test.rc:", 0), 0u) << errors[0];
    }
}

TEST(ProgramDialogs, SettingsDialogHasEveryControlItsCodeUses) {
    HRSRC res = FindResource(0, "PGDLG", RT_DIALOG);
    ASSERT_NE(res, 0);
    HGLOBAL mem = LoadResource(0, res);
    DialogTemplate t;
    // Decoded before FreeResource, because decode reads the locked bytes.
    ASSERT_TRUE(dialog_template::decode(LockResource(mem), SizeofResource(0, res), t));
    FreeResource(mem);
    EXPECT_EQ(t.caption, "Einstellungen");
    // Texts are in the ANSI code page. The one with "e fest" is split because a hex escape takes
    // in all hex digits that follow it, and e is one.
    struct Expect {
        int id;
        const char* cls;
        const char* text;
    } expected[] = {
        {143, "static", ""},
        {145, "static", ""},
        {147, "static", ""},
        {153, "edit", ""},
        {139, "button", "Backup beim Sichern"},
        {130, "button", "gepacktes Fileformat"},
        {141, "button", "Widerrufen m\xF6glich"},
        {154, "button", "Info in Titelbar"},
        {210, "button", "Scrollbar Horizontal"},
        {211, "button", "Scrollbar Vertikal"},
        {428, "button",
         "Fenstergr\xF6\xDF"
         "e fest"},
        {435, "button", "automatisch Sichern"},
        {440, "button", "Desktop als Ablage"},
        {439, "button", "Top Menu"},
        {437, "button", "Win Menu"},
        {419, "button", "Holz Design"},
        {156, "scrollbar", ""},
        {170, "PapS", ""},
        {1, "button", "OK"},
        {2, "button", "Abbruch"},
    };
    for (const Expect& e : expected) {
        // With a repeated id the last item would win, as the loop does not stop at a match.
        const DialogItemTemplate* found = nullptr;
        for (const auto& i : t.items)
            if (i.id == e.id) found = &i;
        ASSERT_NE(found, nullptr) << e.id;
        EXPECT_EQ(found->className, e.cls) << e.id;
        EXPECT_EQ(found->text, e.text) << e.id;
        EXPECT_LE(found->x + found->cx, t.cx) << "inside the dialog: " << e.id;
        EXPECT_LE(found->y + found->cy, t.cy) << "inside the dialog: " << e.id;
    }
}

} // namespace
