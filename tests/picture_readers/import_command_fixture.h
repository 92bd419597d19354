// The program started with a new document, for the commands that read or write a file through
// a file dialog: the dialog is answered with a path and its request kept.
#pragma once

#include <string>

#include "document/document.h"
#include "platform/dialogs/file_dialog.h"
#include "shell/document_windows.h"
#include "shell_fixture.h"

class ImportCommandTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(startProgram());
        view = ViewOfFrame(TopmostDocumentWindow());
        ASSERT_NE(view, 0);
        DocumentOfWindow(view);
    }
    void TearDown() override {
        platform::dialogs::setFileDialogHook(nullptr);
        ShellTest::TearDown();
    }
    // The next file dialog chooses `path` (an empty path cancels it).
    void answerNextDialog(const std::string& path) {
        platform::dialogs::setFileDialogHook(
            [this, path](const platform::dialogs::FileDialogRequest& r) {
                request = r;
                return platform::dialogs::FileDialogAnswer{!path.empty(), path, 1};
            });
    }

    HWND view = 0;
    platform::dialogs::FileDialogRequest request;
};
