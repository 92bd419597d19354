// The resource source language. A source is a list of definitions:
//
//   STRINGTABLE BEGIN  id "text"  ...  END
//   name MENU BEGIN  items  END
//       MENUITEM "text", id [, option ...]      options: CHECKED GRAYED INACTIVE
//       MENUITEM SEPARATOR                               MENUBARBREAK MENUBREAK HELP
//       POPUP "text" [, option ...] BEGIN  items  END
//   name ACCELERATORS BEGIN  key, command [, flag ...]  ...  END
//       key: "A" (a character; "^A" is Ctrl+A as a character), VK_F1 or a number
//       flags: VIRTKEY ASCII SHIFT CONTROL ALT NOINVERT
//   name DIALOG x, y, cx, cy  [STYLE styles] [CAPTION "text"] [FONT points, "face"]
//       BEGIN  controls  END                         (dialog units; styles: WS_*, DS_*, ...
//       CONTROL "text", id, "class", styles, x, y, cx, cy      joined by '|', NOT removes)
//       PUSHBUTTON DEFPUSHBUTTON CHECKBOX AUTOCHECKBOX RADIOBUTTON AUTORADIOBUTTON GROUPBOX
//       LTEXT RTEXT CTEXT  "text", id, x, y, cx, cy [, styles]
//       EDITTEXT LISTBOX COMBOBOX SCROLLBAR  id, x, y, cx, cy [, styles]
//       (id IDC_STATIC is 0xFFFF)
//   name CURSOR BEGIN  HOTSPOT x, y  "row" ...  END
//   name ICON BEGIN  COLOR "c", 0xRRGGBB | TRANSPARENT ...  "row" ...  END
//   name BITMAP FILE "picture.bmp"
//   name TYPE FILE "data.bin"                    (TYPE: RCDATA or a name of one's own)
//   name TYPE BEGIN  BYTE n, ...  WORD n, ...  DWORD n, ...  STRING "t"  STRINGZ "t"
//                    FILE "part.bin"  END
//
// Names and custom types are names, numbers or quoted texts. Adjacent texts are joined. File
// names are relative to the source file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "resources/compiler/module.h"

namespace quillrc {

// Adds the definitions of one source to `module`; false with messages in `errors`.
bool compileSource(std::string_view source, const std::string& fileName, const std::string& baseDir,
                   Module& module, std::vector<std::string>& errors);

// Compiles the source files in order and adds the string table blocks.
bool compileFiles(const std::vector<std::string>& paths, Module& module,
                  std::vector<std::string>& errors);

} // namespace quillrc
