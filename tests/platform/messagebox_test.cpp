// Message boxes: the script of answers, the German buttons, the real dialog and its loop.
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "platform/dialogs/messagebox_internal.h"
#include "platform/kernel/codepage.h"
#include "tests/platform/test_windows.h"

using namespace testwin;

using MessageBoxes = Fixture;

TEST_F(MessageBoxes, ScriptedAnswersAndWhatWasShown) {
    HWND f = frame();
    // The answers are used up in order, one for each box: IDNO goes to the first and IDCANCEL to
    // the second.
    harness::answerMessageBoxes({IDNO, IDCANCEL});
    // The text goes in as ANSI bytes, \xE4 for ä and \xC4 for Ä, and is recorded as UTF-8. The
    // \n\r between the sentences is recorded as a single \n.
    EXPECT_EQ(MessageBox(f,
                         "Die Datei A.DTP wurde ver\xE4ndert!\n\rSollen die \xC4nderungen "
                         "gesichert werden?",
                         "Quillset", MB_YESNOCANCEL | MB_ICONQUESTION),
              IDNO);
    EXPECT_EQ(MessageBox(f, "a\r\nb", "Quillset", MB_OKCANCEL), IDCANCEL);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 2u);
    const auto& first = harness::shownMessageBoxes()[0];
    EXPECT_EQ(first.text,
              "Die Datei A.DTP wurde verändert!\nSollen die Änderungen gesichert werden?");
    EXPECT_EQ(first.caption, "Quillset");
    EXPECT_EQ(first.buttons, (std::vector<std::string>{"&Ja", "&Nein", "&Abbruch"}));
    EXPECT_EQ(harness::shownMessageBoxes()[1].text, "a\nb");
    // Two boxes were shown but only one sound is expected, because the second box has no icon
    // flag.
    EXPECT_EQ(harness::beeps(), (std::vector<UINT>{MB_ICONQUESTION})) << "a box sounds its kind";
    EXPECT_EQ(harness::pendingMessageBoxAnswers(), 0);
}

TEST_F(MessageBoxes, ButtonsOfEveryKind) {
    struct Case {
        UINT type;
        std::vector<std::pair<std::string, int>> buttons;
    } cases[] = {
        {MB_OK, {{"OK", IDOK}}},
        {MB_OKCANCEL, {{"OK", IDOK}, {"&Abbruch", IDCANCEL}}},
        {MB_YESNO, {{"&Ja", IDYES}, {"&Nein", IDNO}}},
        {MB_YESNOCANCEL, {{"&Ja", IDYES}, {"&Nein", IDNO}, {"&Abbruch", IDCANCEL}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::dialogs::buttonsFor(c.type), c.buttons);
    // Either order of the pair, \n\r or \r\n, counts as one line break, and so does a lone \r;
    // none of them may leave an empty line.
    EXPECT_EQ(platform::dialogs::boxText("x\n\ry\r\nz\rw"), "x\ny\nz\nw");
}

TEST_F(MessageBoxes, AnUnscriptedBoxFailsTheTestInsteadOfWaiting) {
    std::vector<std::string> failures;
    // The handler collects the reported failure in a list, so that the expected report can be
    // checked instead of failing this test.
    harness::setFailureHandler([&failures](const std::string& r) { failures.push_back(r); });
    // No answer is scripted here. MB_DEFBUTTON2 makes the second button of MB_YESNO the default,
    // hence IDNO.
    EXPECT_EQ(MessageBox(0, "Datei x nicht gefunden!", "Quillset", MB_YESNO | MB_DEFBUTTON2), IDNO)
        << "the default button answers";
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("Datei x nicht gefunden!"), std::string::npos);
}

namespace {

// Shows the real dialog: the script is put aside, and `act` runs once the box is up.
int showReal(HWND owner, const char* text, UINT type, std::function<void(QDialog*)> act) {
    harness::useRealMessageBoxes(true);
    // The observer must be set before the call, because MessageBox returns only when the box has
    // closed. For the same reason `act` has to close the box itself, at once or through a timer,
    // and may capture the caller's locals by reference.
    platform::dialogs::setMessageBoxObserver(std::move(act));
    int answer = MessageBox(owner, text, "Quillset", type);
    platform::dialogs::setMessageBoxObserver(nullptr);
    harness::useRealMessageBoxes(false);
    return answer;
}

void press(QDialog* dlg, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    // sendEvent delivers the key before it returns and does not take ownership, so the event can
    // live on the stack. It goes to the dialog itself, not to the button with the focus.
    QApplication::sendEvent(dlg, &down);
}

std::vector<QString> buttonTexts(QDialog* dlg) {
    std::vector<QString> out;
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
        out.push_back(b->text());
    return out;
}

} // namespace

TEST_F(MessageBoxes, TheRealDialogAnswersToItsKeys) {
    HWND f = frame();
    harness::runUntilIdle();
    std::vector<QString> texts;
    QString title;
    bool ownerDisabled = false;
    // The default button is Nein, so the IDYES expected below can only come from the letter J.
    // Everything about the dialog is copied out while it is up.
    int answer = showReal(f, "Frage", MB_YESNOCANCEL | MB_DEFBUTTON2, [&](QDialog* d) {
        texts = buttonTexts(d);
        title = d->windowTitle();
        ownerDisabled = !IsWindowEnabled(f);
        press(d, Qt::Key_J);
    });
    EXPECT_EQ(answer, IDYES);
    EXPECT_EQ(texts, (std::vector<QString>{"&Ja", "&Nein", "&Abbruch"}));
    EXPECT_EQ(title, QStringLiteral("Quillset"));
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(f)) << "the owner works again afterwards";

    EXPECT_EQ(showReal(f, "Frage", MB_YESNO, [](QDialog* d) { press(d, Qt::Key_N); }), IDNO);
    // Escape gives IDCANCEL where the box has an Abbruch button; the box with OK alone, checked
    // next, answers IDOK to the same key.
    EXPECT_EQ(showReal(f, "Frage", MB_YESNOCANCEL, [](QDialog* d) { press(d, Qt::Key_Escape); }),
              IDCANCEL);
    EXPECT_EQ(showReal(f, "Hinweis", MB_OK, [](QDialog* d) { press(d, Qt::Key_Escape); }), IDOK);
    EXPECT_EQ(showReal(f, "Frage", MB_OKCANCEL,
                       [](QDialog* d) {
                           // The button is looked up by its object name and clicked, which covers
                           // the way through the mouse rather than the keyboard.
                           d->findChild<QPushButton*>(QStringLiteral("button2"))->click();
                       }),
              IDCANCEL);
}

// A message naming a path of 4,095 characters stays on the screen: the text breaks into lines.
TEST_F(MessageBoxes, AVeryLongPathMakesTheBoxTallerNotWiderThanTheScreen) {
    HWND f = frame();
    harness::runUntilIdle();
    std::string path;
    while (path.size() < 4095)
        path += "/Ordner" + std::to_string(path.size());
    // The loop adds whole folder names and may overshoot, so the path is cut to exactly 4095
    // characters. It contains no space at which a line could break.
    path.resize(4095);
    const std::string text = "Die Datei " + path + " kann nicht geöffnet werden!";
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    int width = 0;
    QString shown;
    showReal(f, text.c_str(), MB_OK, [&](QDialog* d) {
        // The dialog takes its final size first, so that the width read next is the one its layout
        // asks for.
        d->adjustSize();
        width = d->width();
        shown = d->findChild<QLabel*>()->text();
        press(d, Qt::Key_Return);
    });
    // Width starts at 0, so this also fails when the observer never ran; the upper limit alone
    // would pass then.
    EXPECT_GT(width, 0);
    EXPECT_LE(width, screenWidth);
    // The label's text may hold zero-width spaces (U+200B) as places to break the line; they are
    // removed before comparing with the message.
    shown.remove(QChar(0x200B));
    EXPECT_EQ(shown.toStdString(), codepage::utf8FromAnsi(text)) << "the text itself is whole";
}

TEST_F(MessageBoxes, OtherWindowsKeepWorkingWhileABoxIsUp) {
    HWND f = frame();
    harness::runUntilIdle();
    SetTimer(f, 1, 100, nullptr);
    // Ticks are counted from here on, so earlier messages to the frame must not be in the log.
    log().clear();
    int answer = showReal(f, "Warten", MB_OK, [](QDialog* d) {
        // Time passes while the box is up: the timer ticks in the box's loop.
        harness::advanceClock(250);
        // The two nested zero timers return control to the box's loop before Return closes it, so
        // other windows get a chance to handle their messages. Having `d` as context drops a
        // pending call if the dialog is destroyed first.
        QTimer::singleShot(0, d, [d] {
            InvalidateRect(GetTopWindow(0), nullptr, FALSE);
            QTimer::singleShot(0, d, [d] { press(d, Qt::Key_Return); });
        });
    });
    EXPECT_EQ(answer, IDOK);
    // 250 ms span two periods of the 100 ms timer, but only one tick is required: the point is
    // that the box's loop delivers timer messages to another window at all.
    EXPECT_GE(count(f, WM_TIMER), 1);
}
