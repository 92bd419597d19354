// What the resource compiler builds from the sources: every resource as its type, its name and
// the bytes the program will find, plus the string table, which is cut into blocks at the end.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/user/resources.h"

namespace quillrc {

// A type or a name: a number or a text (compared without regard to case).
struct Key {
    std::string text; // empty for a number
    WORD id = 0;

    static Key number(WORD n) { return Key{std::string(), n}; }
    static Key named(std::string t) { return Key{std::move(t), 0}; }
    bool isNumber() const { return text.empty(); }
    bool sameAs(const Key& other) const;
    std::string describe() const; // for messages
};

struct Resource {
    Key type;
    Key name;
    std::vector<BYTE> data;
    std::string origin; // "file:line" of the definition
};

struct StringEntry {
    std::string text; // ANSI
    std::string origin;
};

struct Module {
    std::vector<Resource> resources;
    std::map<WORD, StringEntry> strings;
    std::vector<std::string> inputs; // every file read, for build dependencies
};

// Adds the string table to the resources as RT_STRING blocks (call once, after all sources).
void addStringBlocks(Module& module);

// A view of a module in the form the registry reads; valid while the module lives unchanged.
struct TableView {
    std::vector<CompiledResource> entries;
    CompiledResourceTable table{nullptr, 0};
};
void makeTableView(const Module& module, TableView& view);

} // namespace quillrc
