// "Text einformatieren": a file poured into columns of flow boxes over as many pages as it
// needs, the dialog, the "Fließkästen" choice, Esc, and the limits that stop the pour.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/harness.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/messages.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell/flow_into_columns.h"
#include "shell/insert_text_command.h"
#include "shell/page_commands.h"
#include "shell/save_commands.h"
#include "tests/compression/external_tools.h"
#include "tests/shell/shell_fixture.h"
#include "text/storage.h"
#include "text/text_state.h"
#include "ui/tool_windows.h"

namespace {

struct Box {
    LONG page;
    LONG id;
    RECT bounds;
    std::string text; // with the paragraph break that ends it when it was cut there
    LONG prev;
    LONG next;
};

class FlowColumns : public ShellTest {
protected:
    HWND view = 0;
    void SetUp() override {
        ShellTest::SetUp();
        view = startWithNewDocument();
        ASSERT_NE(view, 0);
        // A type area 170 mm wide and 100 mm high.
        Doc().marginRect = RECT{2000, 2500, 19000, 12500};
        ColumnsStayChained() = true;
    }
    void TearDown() override {
        platform::dialogs::setFileDialogHook(nullptr);
        ShellTest::TearDown();
    }
    // Chooses `path` in the file dialog and answers the dialog with `entry` columns, clicking
    // "Fließkästen" first when `toggle`; `beforeOk` runs in the dialog before OK.
    void pour(const std::string& path, const char* entry, bool toggle = false,
              std::function<void(HWND)> beforeOk = nullptr) {
        platform::dialogs::setFileDialogHook([path](const platform::dialogs::FileDialogRequest&) {
            return platform::dialogs::FileDialogAnswer{true, path, 1};
        });
        harness::onDialog("EINFORM", [entry, toggle, beforeOk](HWND dialog) {
            char initial[8] = {};
            GetDlgItemText(dialog, 407, initial, sizeof initial);
            EXPECT_STREQ(initial, "1");
            SetDlgItemText(dialog, 407, entry);
            if (toggle) harness::clickDialogItem(dialog, 409);
            if (beforeOk) beforeOk(dialog);
            harness::clickDialogItem(dialog, IDOK);
        });
        SendMessage(Doc().frameWindow, WM_COMMAND, insertcmd::kFlowIntoColumns, 0);
        runUntilIdle();
        SelectDocument(view);
        EXPECT_EQ(harness::pendingDialogScripts(), 0);
    }
    // Every text box of pages 1 to `last`, page by page, in chain order.
    std::vector<Box> boxes(LONG last) {
        std::vector<Box> all;
        for (LONG p = 1; p <= last; ++p) {
            GoToPage(view, p);
            SelectDocument(view);
            for (BYTE* item = ChainFirst(Doc().currentPage.objects); item; item = ChainNext(item)) {
                if (!obj::isRecord(item) || obj::type(item) != obj::kTextBox) continue;
                const HGLOBAL state = obj::dataHandle(item);
                text::TextBoxRecord record;
                text::GetBoxRecord(state, &record);
                HGLOBAL chars = 0, runs = 0;
                text::ExtractText(state, &chars, &runs);
                std::string s(static_cast<const char*>(GlobalLock(chars)));
                GlobalUnlock(chars);
                FreeBlock(chars);
                FreeBlock(runs);
                // A box cut at a paragraph break keeps the break in its record.
                if (record.cutAtBreak == 13) s += "\r\n";
                all.push_back(
                    Box{p, obj::id(item), obj::bounds(item), s, record.prevBox, record.nextBox});
            }
        }
        return all;
    }
    LONG pageCount() {
        LONG last = 1;
        for (LONG p = 2; p < 1000; ++p) {
            GoToPage(view, p);
            SelectDocument(view);
            if (ChainCount(Doc().currentPage.objects) == 0) break;
            last = p;
        }
        GoToPage(view, 1);
        SelectDocument(view);
        return last;
    }
};

// Numbered lines, each too short to wrap in a column: "Zeile 1\n" ...
std::string numberedLines(int n, const char* end = "\n") {
    std::string s;
    for (int k = 1; k <= n; ++k)
        s += "Zeile " + std::to_string(k) + end;
    return s;
}

int lineCount(const std::string& text) {
    int n = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 2))
        ++n;
    return n;
}

TEST_F(FlowColumns, ALongTextFillsThreeColumnsPerPageOverNewPages) {
    const int lines = 200;
    SendMessage(view, WM_COMMAND, pagecmd::kNoPages, 0);
    runUntilIdle();
    SelectDocument(view);
    ASSERT_EQ(Doc().pageMode, doc::kNoPages);
    pour(makeFile("lang.txt", numberedLines(lines)), "3");
    // The text tool in the toolbox, single pages, and the last page filled in view.
    EXPECT_EQ(Doc().tool, doc::kTextTool);
    EXPECT_NE(ToolboxWindow(), static_cast<HWND>(0));
    EXPECT_EQ(Doc().pageMode, doc::kSinglePages);
    const LONG shown = Doc().currentPage.number;
    const LONG pages = pageCount();
    EXPECT_EQ(shown, pages);
    const std::vector<Box> all = boxes(pages);
    ASSERT_GE(all.size(), 2u);
    // The first column holds L lines; every full column as many, so the page count follows.
    // The empty line after the last line end needs its place too.
    const int perColumn = lineCount(all[0].text);
    ASSERT_GT(perColumn, 0);
    const int columnsNeeded = (lines + 1 + perColumn - 1) / perColumn;
    EXPECT_EQ(static_cast<int>(all.size()), columnsNeeded);
    EXPECT_EQ(pages, (columnsNeeded + 2) / 3);
    std::string joined;
    for (std::size_t k = 0; k < all.size(); ++k) {
        joined += all[k].text;
        if (k + 1 < all.size()) {
            EXPECT_EQ(lineCount(all[k].text), perColumn) << k;
        }
        // Columns of (17000 + 200) / 3 = 5733 units, 2 mm apart, the height of the type area.
        const LONG c = static_cast<LONG>(k % 3);
        EXPECT_EQ(all[k].page, static_cast<LONG>(k / 3 + 1));
        EXPECT_EQ(all[k].bounds.left, c * 5733) << k;
        EXPECT_EQ(all[k].bounds.right, c * 5733 + 5533) << k;
        EXPECT_EQ(all[k].bounds.top, 0);
        EXPECT_EQ(all[k].bounds.bottom, 10000);
        // "Fließkästen": chained on each page, each page a chain of its own.
        EXPECT_EQ(all[k].prev, c == 0 ? 0 : all[k - 1].id) << k;
        const bool lastOnPage = c == 2 || k + 1 == all.size();
        EXPECT_EQ(all[k].next, lastOnPage ? 0 : all[k + 1].id) << k;
    }
    EXPECT_EQ(joined, numberedLines(lines, "\r\n"));
}

TEST_F(FlowColumns, WithoutFlowBoxesTheColumnsAreSeparateBoxes) {
    pour(makeFile("lang.txt", numberedLines(120)), "2", true);
    EXPECT_FALSE(ColumnsStayChained());
    const std::vector<Box> all = boxes(pageCount());
    ASSERT_GE(all.size(), 3u);
    std::string joined;
    for (const Box& b : all) {
        EXPECT_EQ(b.prev, 0);
        EXPECT_EQ(b.next, 0);
        joined += b.text;
    }
    EXPECT_EQ(joined, numberedLines(120, "\r\n"));
    // Two columns: (17000 + 200) / 2 = 8600 units each.
    EXPECT_EQ(all[1].bounds.left, 8600);
    EXPECT_EQ(all[1].bounds.right, 17000);
}

TEST_F(FlowColumns, AColumnCountOutsideOneToEightCountsAsOne) {
    for (const char* entry : {"9", "0", "-3", "zwei", ""}) {
        EXPECT_EQ(ColumnCountOf(entry), 1) << entry;
    }
    EXPECT_EQ(ColumnCountOf("8"), 8);
    pour(makeFile("kurz.txt", "kurz\n"), "9");
    const std::vector<Box> all = boxes(1);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].bounds.right, 17000); // (17000 + 200) / 1 - 200
    EXPECT_EQ(all[0].text, "kurz\r\n");
}

TEST_F(FlowColumns, CancelInTheDialogMakesNothing) {
    platform::dialogs::setFileDialogHook([this](const platform::dialogs::FileDialogRequest&) {
        return platform::dialogs::FileDialogAnswer{true, makeFile("t.txt", "x"), 1};
    });
    harness::onDialog("EINFORM", [](HWND dialog) {
        harness::clickDialogItem(dialog, 409);
        harness::clickDialogItem(dialog, IDCANCEL);
    });
    SendMessage(Doc().frameWindow, WM_COMMAND, insertcmd::kFlowIntoColumns, 0);
    runUntilIdle();
    SelectDocument(view);
    EXPECT_EQ(ChainCount(Doc().currentPage.objects), 0);
    EXPECT_FALSE(ColumnsStayChained()); // the check box holds at once
}

TEST_F(FlowColumns, EscEndsThePourWithTheRestInTheLastBox) {
    pour(makeFile("lang.txt", numberedLines(300)), "3", false,
         [this](HWND) { PostMessage(view, WM_KEYDOWN, VK_ESCAPE, 0); });
    const std::vector<Box> all = boxes(pageCount());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].text, numberedLines(300, "\r\n"));
}

TEST_F(FlowColumns, ColumnsThatTakeNoLineStopThePour) {
    // A type area 6 mm high under 72-point type.
    Doc().marginRect = RECT{2000, 2500, 19000, 3100};
    const text::CharStyle before = text::CurrentCharFormat();
    text::CurrentCharFormat().font.lfHeight = static_cast<LONG>(text::HeightFromPoints(72));
    harness::answerMessageBoxes({IDOK});
    pour(makeFile("gross.txt", "Riesig\nGross\n"), "2");
    text::CurrentCharFormat() = before;
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_NE(harness::shownMessageBoxes()[0].text.find("keine einzige Zeile"), std::string::npos);
    const std::vector<Box> all = boxes(pageCount());
    ASSERT_EQ(all.size(), static_cast<std::size_t>(1 + columnflow::kMaxEmptyBoxes));
    EXPECT_EQ(all.back().text, "Riesig\r\nGross\r\n");
}

TEST_F(FlowColumns, ATypeAreaTooSmallForTheColumnsIsRefused) {
    // Eight columns of (3000 + 200) / 8 - 200 = 200 units: below 5 mm.
    Doc().marginRect = RECT{2000, 2500, 5000, 12500};
    harness::answerMessageBoxes({IDOK});
    pour(makeFile("t.txt", "Text\n"), "8");
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(harness::shownMessageBoxes()[0].text,
              "Der Satzspiegel ist zu klein für diese Spaltenzahl!");
    EXPECT_EQ(ChainCount(Doc().currentPage.objects), 0);
}

// A megabyte of short lines, none of which wraps in a column: "Nr 1 Grüße\n" ... in UTF-8.
std::string megabyteOfLines(int& lines) {
    std::string s;
    for (lines = 0; s.size() < (1u << 20);)
        s += "Nr " + std::to_string(++lines) +
             " Gr\xC3\xBC\xC3\x9F"
             "e\n";
    return s;
}

std::string withCrLf(const std::string& lf) {
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

TEST_F(FlowColumns, AMegabyteReadsBackFromTheSavedFile) {
    Doc().marginRect = RECT{2500, 2500, 18500, 27200}; // A4 with margins of 25 mm
    int lines = 0;
    const std::string file = megabyteOfLines(lines);
    pour(makeFile("megabyte.txt", file), "3");
    const std::string saved = folder() + "/spalten.dtp";
    ASSERT_EQ(SaveDocument(saved, true), 0);

    const std::filesystem::path log = folder() + "/info.json";
    ASSERT_EQ(external::run({QUILLTOOL_PROGRAM, "info", saved}, &log), 0);
    const auto json = external::readFile(log).value_or(samples::Bytes{});
    const QJsonDocument info = QJsonDocument::fromJson(QByteArray(
        reinterpret_cast<const char*>(json.data()), static_cast<qsizetype>(json.size())));
    ASSERT_TRUE(info.isObject());
    std::string joined;
    std::vector<int> boxesPerPage;
    int firstColumnLines = -1;
    for (const QJsonValue page : info.object()["pages"].toArray()) {
        int boxesHere = 0;
        for (const QJsonValue object : page.toObject()["objects"].toArray()) {
            const QJsonObject o = object.toObject();
            if (!o.contains("text")) continue;
            std::string text = o["text"].toString().toStdString();
            if (o["boxRecord"].toObject()["cutAtBreak"].toInt() == 13) text += "\r\n";
            if (firstColumnLines < 0) firstColumnLines = lineCount(text);
            joined += text;
            ++boxesHere;
        }
        if (boxesHere) boxesPerPage.push_back(boxesHere);
    }
    EXPECT_EQ(joined, withCrLf(file));
    ASSERT_GT(firstColumnLines, 0);
    const int boxes = (lines + 1 + firstColumnLines - 1) / firstColumnLines;
    const int pages = (boxes + 2) / 3;
    ASSERT_EQ(static_cast<int>(boxesPerPage.size()), pages);
    for (int p = 0; p + 1 < pages; ++p)
        EXPECT_EQ(boxesPerPage[static_cast<std::size_t>(p)], 3) << p;
    EXPECT_EQ(boxesPerPage.back(), boxes - 3 * (pages - 1));
}

} // namespace
