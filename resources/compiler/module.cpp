/*
 * Compares resource keys and gives the collected module its final shapes. addStringBlocks turns
 * the string map into resources, and makeTableView lays a table of pointers over the resource
 * list, so the blocks must be added before the view is made.
 */
#include "resources/compiler/module.h"

#include "platform/kernel/codepage.h"

namespace quillrc {

// A number and a text never match, even if the text spells the number: 5 and "5" are different
// keys.
bool Key::sameAs(const Key& other) const {
    if (isNumber() || other.isNumber()) return isNumber() && other.isNumber() && id == other.id;
    if (text.size() != other.text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (codepage::ansiUpper(static_cast<BYTE>(text[i])) !=
            codepage::ansiUpper(static_cast<BYTE>(other.text[i])))
            return false;
    }
    return true;
}

std::string Key::describe() const {
    return isNumber() ? std::to_string(id) : "\"" + text + "\"";
}

void addStringBlocks(Module& module) {
    // Block b holds the strings 16 (b - 1) ... 16 (b - 1) + 15, each a length byte and its text.
    std::map<WORD, std::vector<BYTE>> blocks;
    for (const auto& [id, entry] : module.strings) {
        // String 35 goes to block 35 / 16 + 1 = 3, entry 35 % 16 = 3.
        auto block = static_cast<WORD>(id / 16 + 1);
        std::vector<BYTE>& data = blocks[block];
        if (data.empty()) data.assign(16, 0); // 16 empty entries, filled in below
        // Find entry id % 16 and replace its empty length byte with the text.
        std::size_t at = 0;
        // Entries vary in length, so the place is found by stepping over the earlier ones, each 1
        // + length bytes; an empty one takes a single byte.
        for (int i = 0; i < id % 16; ++i)
            at += 1 + data[at];
        // The length must fit in one byte; the parser rejects texts of more than 255 bytes before
        // they get here.
        data[at] = static_cast<BYTE>(entry.text.size());
        data.insert(data.begin() + static_cast<std::ptrdiff_t>(at + 1), entry.text.begin(),
                    entry.text.end());
    }
    for (auto& [block, data] : blocks) {
        module.resources.push_back(
            Resource{Key::number(RT_STRING), Key::number(block), std::move(data), "string table"});
    }
}

void makeTableView(const Module& module, TableView& view) {
    view.entries.clear();
    for (const Resource& r : module.resources) {
        view.entries.push_back(
            CompiledResource{r.type.isNumber() ? nullptr : r.type.text.c_str(), r.type.id,
                             r.name.isNumber() ? nullptr : r.name.text.c_str(), r.name.id,
                             r.data.data(), static_cast<DWORD>(r.data.size())});
    }
    // Set after the loop because push_back may move the entries. A null type or name pointer marks
    // a numeric key; the others point into the module's own strings.
    view.table = CompiledResourceTable{view.entries.data(), view.entries.size()};
}

} // namespace quillrc
