#include "shell/print_commands.h"

#include "document/document.h"
#include "document/pages.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "print/page_setup.h"
#include "shell/page_commands.h"
#include "ui/sidebar/page_sidebar.h"
#include "view/view_layout.h"

void PageSetupCommand(HWND view) {
    SelectDocument(view);
    PageSetupValues accepted;
    if (!RunPageSetupDialog(Doc().frameWindow, accepted)) return;
    SelectDocument(view);
    DocumentRecord& d = Doc();
    const LONG page = d.currentPage.number;
    LeavePage(PartnerOffset(page));
    ApplyPageSetup(Doc(), accepted);
    // The spread's partner offset follows the new page width.
    EnterPage(page, PartnerOffset(LeftPageOf(page)));
    MarkChanged();
    LayoutView(layoutmode::kRepaint);
    if (HWND strip = Doc().sidebarWindow) SendMessage(strip, WM_COMMAND, sidebarcmd::kShowCurrent, 0);
    InvalidateRect(view, nullptr, TRUE);
    UpdateWindow(view);
}

bool HandlePrintCommand(HWND view, UINT id) {
    switch (id) {
    case printcmd::kPageSetup:
        PageSetupCommand(view);
        return true;
    default:
        return false;
    }
}
