// The binary forms of menus, accelerators, cursors and icons (described with the resource API).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/user/resources.h"

namespace quillrc {

struct MenuNode {
    WORD flags = 0; // menu_template flags; kPopup marks a popup
    WORD id = 0;
    std::string text;
    std::vector<MenuNode> items; // of a popup
};
// False (with `problem` set) for an empty menu or popup.
bool encodeMenu(const std::vector<MenuNode>& items, std::vector<BYTE>& out, std::string& problem);

std::vector<BYTE> encodeAccelerators(const std::vector<ACCEL>& entries);

// Cursor pictures: one text a row, '.' transparent, '#' black, 'o' white, '~' inverted screen.
bool encodeCursor(const std::vector<std::string>& rows, int hotX, int hotY, std::vector<BYTE>& out,
                  std::string& problem);

// Icon pictures: one text a row, each character a colour of `colours` (0xRRGGBB, or none for
// transparent); '.' is transparent unless `colours` says otherwise.
bool encodeIcon(const std::vector<std::string>& rows,
                const std::map<char, std::optional<std::uint32_t>>& colours, std::vector<BYTE>& out,
                std::string& problem);

} // namespace quillrc
