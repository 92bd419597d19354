/*
 * Compiles resource sources into a Module by recursive descent. compileFiles reads each file and
 * passes it to compileSource, which tokenises it and runs a Parser; each definition is parsed,
 * turned into bytes and added to the module shared by all the files. Strings are collected apart
 * and cut into blocks once every file has succeeded. A parse method that fails has put a message
 * in the error list, and false travels straight up, so a file stops at its first syntax error
 * while the remaining files are still compiled.
 */
#include "resources/compiler/parser.h"

#include <fstream>
#include <iterator>
#include <optional>

#include "platform/dialogs/dialog_template.h"
#include "platform/kernel/bytes.h"
#include "platform/user/controls.h"
#include "platform/user/window.h"
#include "resources/compiler/encoders.h"
#include "resources/compiler/lexer.h"
#include "resources/compiler/vk_names.h"

namespace quillrc {

namespace {

// 64 * 1,048,576 = 67,108,864 bytes; a file of exactly that size is still accepted.
constexpr std::size_t kMaxFileBytes = 64u << 20;
constexpr std::size_t kMaxStringLength = 255; // the length byte of a string-table entry

// Replaces `data` on success and leaves it alone on failure.
bool readWholeFile(const std::string& path, std::vector<BYTE>& data) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // The extra parentheses around the first argument keep this from being read as a function
    // declaration.
    std::vector<BYTE> bytesRead((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
    if (in.bad() || bytesRead.size() > kMaxFileBytes) return false;
    data = std::move(bytesRead);
    return true;
}

// "res/menus.rc" gives "res" and "menus.rc" gives ".". For "/menus.rc" the result is empty, which
// still works because fileContents puts a '/' in front of the name.
std::string directoryOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Needs a token list that ends with an End token, as tokenize produces. The file name, base
// directory, module and error list are held by reference and must outlive the parser.
class Parser {
public:
    Parser(std::vector<Token> tokens, const std::string& fileName, const std::string& baseDir,
           Module& module, std::vector<std::string>& errors)
        : tokens_(std::move(tokens)), fileName_(fileName), baseDir_(baseDir), module_(module),
          errors_(errors) {}

    bool run() {
        while (peek().kind != TokenKind::End) {
            if (!definition()) return false;
        }
        return true;
    }

private:
    // --- tokens -------------------------------------------------------------------------

    const Token& peek(std::size_t ahead = 0) const {
        // Looking past the list yields the last token, End, so callers need no bounds check.
        std::size_t at = pos_ + ahead;
        return at < tokens_.size() ? tokens_[at] : tokens_.back();
    }
    const Token& take() {
        // The position never moves beyond the last token, so taking at the end returns End again.
        // The reference stays valid after the move because tokens_ is not changed during the
        // parse.
        const Token& t = peek();
        if (pos_ + 1 < tokens_.size()) ++pos_;
        return t;
    }
    // Matches unquoted names only, and by exact case: neither "END" in quotes nor end closes a
    // block.
    bool isWord(const char* word, std::size_t ahead = 0) const {
        return peek(ahead).kind == TokenKind::Name && peek(ahead).text == word;
    }
    std::string origin(const Token& t) const { return fileName_ + ":" + std::to_string(t.line); }

    bool fail(const Token& at, const std::string& message) {
        errors_.push_back(origin(at) + ": " + message);
        return false;
    }

    // Consumes the token only if it matches; otherwise the error points at the token found
    // instead.
    bool expectWord(const char* word) {
        if (isWord(word)) {
            take();
            return true;
        }
        return fail(peek(), std::string("expected ") + word);
    }
    bool expectComma() {
        if (peek().kind == TokenKind::Comma) {
            take();
            return true;
        }
        return fail(peek(), "expected ','");
    }
    void skipComma() {
        if (peek().kind == TokenKind::Comma) take();
    }
    // `max` is inclusive, and `value` is written only on success.
    bool expectNumber(std::uint32_t max, const char* what, std::uint32_t& value) {
        const Token& t = peek();
        if (t.kind != TokenKind::Number) return fail(t, std::string("expected ") + what);
        if (t.value > max) return fail(t, std::string(what) + " out of range");
        value = take().value;
        return true;
    }
    // One text, or several adjacent texts joined.
    bool expectText(std::string& text) {
        // Joining lets a long text be split over several source lines, each part in its own
        // quotes. Earlier contents of `text` are dropped.
        if (peek().kind != TokenKind::Text) return fail(peek(), "expected a quoted text");
        text.clear();
        while (peek().kind == TokenKind::Text)
            text += take().text;
        return true;
    }
    // The end of the source counts too, so a block without END leaves its loop and is reported by
    // the expectWord("END") that follows.
    bool atBlockEnd() const { return isWord("END") || peek().kind == TokenKind::End; }

    // --- definitions --------------------------------------------------------------------

    bool definition() {
        // Tested before the name is read, since a string table has none. A resource with this very
        // name would have to be written in quotes.
        if (isWord("STRINGTABLE")) {
            take();
            return stringTable();
        }
        // Kept for the origin and for a later duplicate message, which should point at the name
        // rather than at the end of the definition.
        const Token& nameToken = peek();
        Key name;
        if (!key(name, "resource name")) return false;
        Resource resource;
        resource.name = name;
        resource.origin = origin(nameToken);
        const Token& typeToken = peek();
        if (typeToken.kind == TokenKind::End) return fail(typeToken, "expected a resource type");
        bool ok = false;
        if (isWord("MENU")) {
            take();
            resource.type = Key::number(RT_MENU);
            ok = menu(resource.data);
        } else if (isWord("DIALOG")) {
            take();
            resource.type = Key::number(RT_DIALOG);
            ok = dialog(resource.data);
        } else if (isWord("ACCELERATORS")) {
            take();
            resource.type = Key::number(RT_ACCELERATOR);
            ok = accelerators(resource.data);
        } else if (isWord("CURSOR")) {
            take();
            resource.type = Key::number(RT_CURSOR);
            ok = cursor(resource.data);
        } else if (isWord("ICON")) {
            take();
            resource.type = Key::number(RT_ICON);
            ok = icon(resource.data);
        } else if (isWord("BITMAP")) {
            take();
            resource.type = Key::number(RT_BITMAP);
            ok = bitmap(resource.data);
        } else if (isWord("RCDATA")) {
            take();
            resource.type = Key::number(RT_RCDATA);
            ok = customData(resource.data);
        } else {
            // Any other word or number is a type of the program's own, with the same body as
            // RCDATA.
            if (!key(resource.type, "resource type")) return false;
            ok = customData(resource.data);
        }
        // The resource is added only after its body has parsed, so a failed definition leaves no
        // partial entry in the module.
        return ok && add(std::move(resource), nameToken);
    }

    bool key(Key& k, const char* what) {
        const Token& t = peek();
        if (t.kind == TokenKind::Number) {
            // Numeric keys run from 1 to 65535; zero is rejected.
            if (t.value == 0 || t.value > 0xFFFF)
                return fail(t, std::string(what) + " out of range");
            k = Key::number(static_cast<WORD>(take().value));
            return true;
        }
        // An empty text would pass for a number in Key::isNumber, and a zero byte would cut the
        // name short where makeTableView hands it on as a C string.
        if ((t.kind == TokenKind::Name || t.kind == TokenKind::Text) && !t.text.empty() &&
            t.text.find('\0') == std::string::npos) {
            k = Key::named(take().text);
            return true;
        }
        return fail(t, std::string("expected a ") + what);
    }

    // The module is shared by all sources, so duplicates are found across files as well. Names
    // that differ only in case count as the same.
    bool add(Resource resource, const Token& at) {
        for (const Resource& other : module_.resources) {
            if (other.type.sameAs(resource.type) && other.name.sameAs(resource.name)) {
                return fail(at, "resource " + resource.name.describe() + " of type " +
                                    resource.type.describe() + " already defined at " +
                                    other.origin);
            }
        }
        module_.resources.push_back(std::move(resource));
        return true;
    }

    // --- string table -------------------------------------------------------------------

    bool stringTable() {
        if (!expectWord("BEGIN")) return false;
        while (!atBlockEnd()) {
            const Token& idToken = peek();
            std::uint32_t id = 0;
            if (!expectNumber(0xFFFF, "string id", id)) return false;
            // The comma between id and text is optional: both 12 "Open" and 12, "Open" are
            // accepted.
            skipComma();
            std::string text;
            if (!expectText(text)) return false;
            // The lexer has already converted the text, so this counts ANSI bytes, not UTF-8 ones:
            // 255 fit the length byte, 256 do not.
            if (text.size() > kMaxStringLength) {
                return fail(idToken,
                            "string " + std::to_string(id) + " is longer than 255 characters");
            }
            // emplace does not replace an existing entry; `it` then points at the earlier string,
            // whose origin goes into the message.
            auto [it, added] = module_.strings.emplace(
                static_cast<WORD>(id), StringEntry{std::move(text), origin(idToken)});
            if (!added) {
                return fail(idToken, "string " + std::to_string(id) + " already defined at " +
                                         it->second.origin);
            }
        }
        return expectWord("END");
    }

    // --- menus --------------------------------------------------------------------------

    bool menu(std::vector<BYTE>& data) {
        // The encoder knows no source positions, so its problems are reported at the start of the
        // menu body.
        const Token& start = peek();
        std::vector<MenuNode> items;
        if (!menuItems(items)) return false;
        std::string problem;
        if (!encodeMenu(items, data, problem)) return fail(start, problem);
        return true;
    }

    // Parses one BEGIN ... END level and calls itself for each popup, building the same tree that
    // encodeMenu walks.
    bool menuItems(std::vector<MenuNode>& items) {
        if (!expectWord("BEGIN")) return false;
        while (!atBlockEnd()) {
            MenuNode item;
            if (isWord("MENUITEM")) {
                take();
                if (!menuItem(item)) return false;
            } else if (isWord("POPUP")) {
                take();
                // Set before the options are read, because menuOptions adds its bits to what is
                // already there.
                item.flags = menu_template::kPopup;
                if (!expectText(item.text) || !menuOptions(item.flags)) return false;
                if (!menuItems(item.items)) return false;
            } else {
                return fail(peek(), "expected MENUITEM, POPUP or END");
            }
            items.push_back(std::move(item));
        }
        return expectWord("END");
    }

    bool menuItem(MenuNode& item) {
        // A separator has no text, id or options; its id stays 0, and a comma after it is an error
        // in menuItems.
        if (isWord("SEPARATOR")) {
            take();
            item.flags = menu_template::kSeparator;
            return true;
        }
        if (!expectText(item.text)) return false;
        // The encoder ends the text with a zero byte, so a zero inside it could not be told from
        // the end.
        if (item.text.find('\0') != std::string::npos)
            return fail(peek(), "a menu text has no \\x00");
        std::uint32_t id = 0;
        if (!expectComma() || !expectNumber(0xFFFF, "command id", id)) return false;
        item.id = static_cast<WORD>(id);
        return menuOptions(item.flags);
    }

    bool menuOptions(WORD& flags) {
        using namespace menu_template;
        static const struct {
            const char* word;
            WORD flag;
        } kOptions[] = {{"CHECKED", kChecked},     {"GRAYED", kGrayed},
                        {"INACTIVE", kInactive},   {"MENUBARBREAK", kMenuBarBreak},
                        {"MENUBREAK", kMenuBreak}, {"HELP", kHelp}};
        // Options may come in any order and may repeat, since each one just sets its bit. A comma
        // must be followed by an option, so a trailing comma is an error.
        while (peek().kind == TokenKind::Comma) {
            take();
            const Token& t = peek();
            bool known = false;
            for (const auto& option : kOptions) {
                if (isWord(option.word)) {
                    flags |= option.flag;
                    known = true;
                }
            }
            if (!known) return fail(t, "unknown menu option");
            take();
        }
        return true;
    }

    // --- dialogs ------------------------------------------------------------------------

    static bool styleName(const std::string& name, DWORD& value) {
        // Maps the spelling used in a source to the constant of the same name. The search is
        // linear and respects case, and `value` is set only when a name matches.
        static const std::pair<const char*, DWORD> names[] = {
            {"WS_POPUP", WS_POPUP},
            {"WS_CHILD", WS_CHILD},
            {"WS_VISIBLE", WS_VISIBLE},
            {"WS_DISABLED", WS_DISABLED},
            {"WS_CAPTION", WS_CAPTION},
            {"WS_BORDER", WS_BORDER},
            {"WS_DLGFRAME", WS_DLGFRAME},
            {"WS_VSCROLL", WS_VSCROLL},
            {"WS_HSCROLL", WS_HSCROLL},
            {"WS_SYSMENU", WS_SYSMENU},
            {"WS_THICKFRAME", WS_THICKFRAME},
            {"WS_GROUP", WS_GROUP},
            {"WS_TABSTOP", WS_TABSTOP},
            {"WS_MINIMIZEBOX", WS_MINIMIZEBOX},
            {"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX},
            {"DS_MODALFRAME", DS_MODALFRAME},
            {"DS_SYSMODAL", DS_SYSMODAL},
            {"DS_SETFONT", DS_SETFONT},
            {"DS_LOCALEDIT", DS_LOCALEDIT},
            {"DS_NOIDLEMSG", DS_NOIDLEMSG},
            {"DS_ABSALIGN", DS_ABSALIGN},
            {"BS_PUSHBUTTON", BS_PUSHBUTTON},
            {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
            {"BS_CHECKBOX", BS_CHECKBOX},
            {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
            {"BS_RADIOBUTTON", BS_RADIOBUTTON},
            {"BS_3STATE", BS_3STATE},
            {"BS_AUTO3STATE", BS_AUTO3STATE},
            {"BS_GROUPBOX", BS_GROUPBOX},
            {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
            {"BS_OWNERDRAW", BS_OWNERDRAW},
            {"BS_LEFTTEXT", BS_LEFTTEXT},
            {"ES_LEFT", ES_LEFT},
            {"ES_CENTER", ES_CENTER},
            {"ES_RIGHT", ES_RIGHT},
            {"ES_MULTILINE", ES_MULTILINE},
            {"ES_UPPERCASE", ES_UPPERCASE},
            {"ES_LOWERCASE", ES_LOWERCASE},
            {"ES_PASSWORD", ES_PASSWORD},
            {"ES_AUTOVSCROLL", ES_AUTOVSCROLL},
            {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
            {"ES_NOHIDESEL", ES_NOHIDESEL},
            {"ES_READONLY", ES_READONLY},
            {"SS_LEFT", SS_LEFT},
            {"SS_CENTER", SS_CENTER},
            {"SS_RIGHT", SS_RIGHT},
            {"SS_ICON", SS_ICON},
            {"SS_BLACKRECT", SS_BLACKRECT},
            {"SS_GRAYRECT", SS_GRAYRECT},
            {"SS_WHITERECT", SS_WHITERECT},
            {"SS_BLACKFRAME", SS_BLACKFRAME},
            {"SS_SIMPLE", SS_SIMPLE},
            {"SS_LEFTNOWORDWRAP", SS_LEFTNOWORDWRAP},
            {"SS_NOPREFIX", SS_NOPREFIX},
            {"LBS_NOTIFY", LBS_NOTIFY},
            {"LBS_SORT", LBS_SORT},
            {"LBS_NOREDRAW", LBS_NOREDRAW},
            {"LBS_MULTIPLESEL", LBS_MULTIPLESEL},
            {"LBS_HASSTRINGS", LBS_HASSTRINGS},
            {"LBS_NOINTEGRALHEIGHT", LBS_NOINTEGRALHEIGHT},
            {"CBS_SIMPLE", CBS_SIMPLE},
            {"CBS_DROPDOWN", CBS_DROPDOWN},
            {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
            {"CBS_AUTOHSCROLL", CBS_AUTOHSCROLL},
            {"CBS_SORT", CBS_SORT},
            {"CBS_HASSTRINGS", CBS_HASSTRINGS},
            {"SBS_HORZ", SBS_HORZ},
            {"SBS_VERT", SBS_VERT}};
        for (const auto& [n, v] : names) {
            if (name == n) {
                value = v;
                return true;
            }
        }
        return false;
    }

    // term ('|' term)*, a term being a number, a style name or NOT and a style name (which
    // takes those bits away from the default style of the statement).
    bool styleExpression(DWORD& style) {
        // Terms apply from left to right to the style passed in, so order matters: WS_BORDER | NOT
        // WS_BORDER ends with the bits clear, the reverse order with them set.
        for (;;) {
            bool remove = false;
            if (isWord("NOT")) {
                take();
                remove = true;
            }
            const Token& t = peek();
            DWORD bits = 0;
            // NOT works with a number as well: NOT 0x3 clears the two lowest bits.
            if (t.kind == TokenKind::Number) {
                bits = take().value;
            } else if (t.kind == TokenKind::Name && styleName(t.text, bits)) {
                take();
            } else {
                return fail(t, "expected a style");
            }
            if (remove)
                style &= ~bits;
            else
                style |= bits;
            if (peek().kind != TokenKind::Bar) return true;
            take();
        }
    }

    // Reads four numbers separated by commas and assigns them only when all are valid. The limit
    // 0x7FFF keeps each within a signed 16-bit value; negative ones cannot be written, as the
    // lexer knows no minus sign.
    bool coordinates(int& x, int& y, int& cx, int& cy) {
        std::uint32_t v[4] = {};
        for (int i = 0; i < 4; ++i) {
            if (i > 0 && !expectComma()) return false;
            if (!expectNumber(0x7FFF, "dialog coordinate", v[i])) return false;
        }
        x = static_cast<int>(v[0]);
        y = static_cast<int>(v[1]);
        cx = static_cast<int>(v[2]);
        cy = static_cast<int>(v[3]);
        return true;
    }

    bool controlId(WORD& id) {
        if (isWord("IDC_STATIC")) {
            take();
            // 0xFFFF is -1 in 16 bits, the customary id of controls that nobody looks up. Writing
            // 65535 gives the same result.
            id = 0xFFFF;
            return true;
        }
        std::uint32_t v = 0;
        if (!expectNumber(0xFFFF, "control id", v)) return false;
        id = static_cast<WORD>(v);
        return true;
    }

    // One row a statement: the window class it creates, its default style bits, and whether a text
    // comes before the id.
    struct ControlKind {
        const char* word;
        const char* className;
        DWORD style; // besides WS_CHILD | WS_VISIBLE
        bool hasText;
    };

    // The pointer refers to a static table and stays valid. Null tells dialog that the word does
    // not start a control statement.
    static const ControlKind* controlKind(const std::string& word) {
        static const ControlKind kinds[] = {
            {"PUSHBUTTON", "button", BS_PUSHBUTTON | WS_TABSTOP, true},
            {"DEFPUSHBUTTON", "button", BS_DEFPUSHBUTTON | WS_TABSTOP, true},
            {"CHECKBOX", "button", BS_CHECKBOX | WS_TABSTOP, true},
            {"AUTOCHECKBOX", "button", BS_AUTOCHECKBOX | WS_TABSTOP, true},
            {"RADIOBUTTON", "button", BS_RADIOBUTTON, true},
            {"AUTORADIOBUTTON", "button", BS_AUTORADIOBUTTON, true},
            {"GROUPBOX", "button", BS_GROUPBOX, true},
            {"LTEXT", "static", SS_LEFT | WS_GROUP, true},
            {"RTEXT", "static", SS_RIGHT | WS_GROUP, true},
            {"CTEXT", "static", SS_CENTER | WS_GROUP, true},
            {"EDITTEXT", "edit", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, false},
            {"LISTBOX", "listbox", LBS_NOTIFY | WS_BORDER | WS_TABSTOP, false},
            {"COMBOBOX", "combobox", CBS_DROPDOWNLIST | WS_TABSTOP, false},
            {"SCROLLBAR", "scrollbar", SBS_HORZ, false}};
        for (const ControlKind& k : kinds)
            if (word == k.word) return &k;
        return nullptr;
    }

    // CONTROL "text", id, "class", style, x, y, cx, cy
    bool genericControl(DialogItemTemplate& item) {
        // The style stands before the coordinates here, whereas namedControl takes it last and as
        // an option.
        if (!expectText(item.text) || !expectComma() || !controlId(item.id) || !expectComma())
            return false;
        // The class may be quoted or a bare word. It is stored as written and not checked against
        // the known classes.
        if (peek().kind == TokenKind::Text)
            item.className = take().text;
        else if (peek().kind == TokenKind::Name)
            item.className = take().text;
        else
            return fail(peek(), "expected a class name");
        // The expression starts from these bits, so NOT WS_VISIBLE creates a hidden control.
        item.style = WS_CHILD | WS_VISIBLE;
        return expectComma() && styleExpression(item.style) && expectComma() &&
               coordinates(item.x, item.y, item.cx, item.cy);
    }

    // KIND ["text",] id, x, y, cx, cy [, style]
    bool namedControl(const ControlKind& kind, DialogItemTemplate& item) {
        // Statements without a text, such as EDITTEXT, start directly with the id; item.text then
        // keeps its default.
        if (kind.hasText && (!expectText(item.text) || !expectComma())) return false;
        item.className = kind.className;
        // The defaults must be in place before the style expression runs, so that NOT WS_TABSTOP
        // on a PUSHBUTTON has a bit to remove. Further styles are added to the defaults and do not
        // replace them.
        item.style = WS_CHILD | WS_VISIBLE | kind.style;
        if (!controlId(item.id) || !expectComma() || !coordinates(item.x, item.y, item.cx, item.cy))
            return false;
        if (peek().kind == TokenKind::Comma) {
            take();
            return styleExpression(item.style);
        }
        return true;
    }

    bool dialog(std::vector<BYTE>& data) {
        DialogTemplate t;
        // Used when the dialog has no STYLE clause.
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        if (!coordinates(t.x, t.y, t.cx, t.cy)) return false;
        // STYLE, CAPTION and FONT may come in any order or be left out; if one is repeated, the
        // last wins.
        for (;;) {
            if (isWord("STYLE")) {
                take();
                // Unlike the style of a control, this one starts from zero: the clause replaces
                // the defaults above instead of changing them.
                t.style = 0;
                if (!styleExpression(t.style)) return false;
            } else if (isWord("CAPTION")) {
                take();
                if (!expectText(t.caption)) return false;
            } else if (isWord("FONT")) {
                take();
                std::uint32_t points = 0;
                if (!expectNumber(72, "point size", points) || !expectComma() ||
                    !expectText(t.faceName))
                    return false;
                t.pointSize = static_cast<int>(points);
            } else {
                break;
            }
        }
        if (!expectWord("BEGIN")) return false;
        while (!atBlockEnd()) {
            const Token& at = peek();
            DialogItemTemplate item;
            bool ok = false;
            if (isWord("CONTROL")) {
                take();
                ok = genericControl(item);
            } else if (at.kind == TokenKind::Name && controlKind(at.text)) {
                // Looked up again after the take; it cannot be null, because the condition has
                // just found the same word.
                const ControlKind* kind = controlKind(take().text);
                ok = namedControl(*kind, item);
            } else {
                return fail(at, "expected a control statement or END");
            }
            if (!ok) return false;
            // Checked before the item is added, so 255 controls are accepted and the 256th is
            // reported at its own statement.
            if (t.items.size() >= 255) return fail(at, "too many controls in one dialog");
            t.items.push_back(std::move(item));
        }
        if (!expectWord("END")) return false;
        // Encoded only after END has been seen, so a dialog that fails leaves `data` untouched.
        data = dialog_template::encode(t);
        return true;
    }

    // --- accelerators -------------------------------------------------------------------

    bool accelerators(std::vector<BYTE>& data) {
        if (!expectWord("BEGIN")) return false;
        std::vector<ACCEL> entries;
        while (!atBlockEnd()) {
            ACCEL entry{};
            if (!accelerator(entry)) return false;
            entries.push_back(entry);
        }
        // encodeAccelerators flags the last entry to end the table, and an empty table would carry
        // no such mark.
        if (entries.empty()) return fail(peek(), "an accelerator table needs at least one entry");
        data = encodeAccelerators(entries);
        return expectWord("END");
    }

    // How the key was written. The flags that decide whether a form is allowed come after the key,
    // so acceleratorKey records the form and accelerator judges it once the flags are known.
    enum class KeyForm { Character, ControlCharacter, VirtualKeyName, Number };

    bool acceleratorKey(WORD& code, KeyForm& form) {
        const Token& t = peek();
        if (t.kind == TokenKind::Number) {
            if (t.value > 0xFFFF) return fail(t, "key out of range");
            code = static_cast<WORD>(take().value);
            form = KeyForm::Number;
            return true;
        }
        if (t.kind == TokenKind::Name) {
            if (!virtualKeyByName(t.text, code)) return fail(t, "unknown key " + t.text);
            take();
            form = KeyForm::VirtualKeyName;
            return true;
        }
        if (t.kind == TokenKind::Text) {
            const std::string& s = t.text;
            if (s.size() == 1) {
                // The cast to BYTE avoids sign extension: 0xE4 becomes 0x00E4, where a signed char
                // would give 0xFFE4.
                code = static_cast<BYTE>(s[0]);
                form = KeyForm::Character;
            } else if (s.size() == 2 && s[0] == '^' && s[1] >= 'A' && s[1] <= 'Z') {
                // '@' is the character just before 'A', so ^A is 1 and ^C is 67 - 64 = 3, the
                // usual control codes.
                code = static_cast<WORD>(s[1] - '@');
                form = KeyForm::ControlCharacter;
            } else {
                return fail(t, "a key text is one character or ^ and a capital letter");
            }
            take();
            return true;
        }
        return fail(t, "expected a key");
    }

    bool accelerator(ACCEL& entry) {
        // Conflicts between key and flags show up only after the whole entry has been read, so
        // they are reported at its first token.
        const Token& start = peek();
        WORD code = 0;
        KeyForm form = KeyForm::Number;
        std::uint32_t command = 0;
        if (!acceleratorKey(code, form)) return false;
        if (!expectComma() || !expectNumber(0xFFFF, "command id", command)) return false;
        BYTE flags = 0;
        // ASCII adds no bit to the entry, since a character key is the default; it is noted only
        // to reject it together with VIRTKEY.
        bool ascii = false;
        while (peek().kind == TokenKind::Comma) {
            take();
            const Token& t = peek();
            if (isWord("VIRTKEY"))
                flags |= FVIRTKEY;
            else if (isWord("ASCII"))
                ascii = true;
            else if (isWord("SHIFT"))
                flags |= FSHIFT;
            else if (isWord("CONTROL"))
                flags |= FCONTROL;
            else if (isWord("ALT"))
                flags |= FALT;
            else if (isWord("NOINVERT"))
                flags |= FNOINVERT;
            else
                return fail(t, "unknown accelerator flag");
            take();
        }
        // Tested after the loop because flags may come in any order: "A", 10, SHIFT, VIRTKEY is as
        // good as the reverse.
        bool virtualKey = flags & FVIRTKEY;
        if (virtualKey && ascii) return fail(start, "an accelerator is VIRTKEY or ASCII, not both");
        if (virtualKey) {
            if (form == KeyForm::ControlCharacter)
                return fail(start, "^ keys are characters, not virtual keys");
            // Virtual-key codes equal the character codes only for A to Z and 0 to 9. A small 'a'
            // is 0x61, which as a virtual key is VK_NUMPAD1.
            if (form == KeyForm::Character &&
                !((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))) {
                return fail(start, "a virtual key given as text is a capital letter or a digit");
            }
        } else {
            if (form == KeyForm::VirtualKeyName) return fail(start, "a VK_ key needs VIRTKEY");
            // ALT and NOINVERT remain allowed for character keys. A plain number passes in both
            // modes, as its form says nothing about its meaning.
            if (flags & (FSHIFT | FCONTROL)) {
                return fail(start, "SHIFT and CONTROL need VIRTKEY (characters carry their case)");
            }
        }
        entry = ACCEL{flags, code, static_cast<WORD>(command)};
        return true;
    }

    // --- pictures -----------------------------------------------------------------------

    bool rows(std::vector<std::string>& out) {
        // Each text is a row of its own, whereas expectText would join them into one. No rows at
        // all is accepted here and rejected by checkRows in the encoder.
        while (peek().kind == TokenKind::Text)
            out.push_back(take().text);
        return true;
    }

    bool cursor(std::vector<BYTE>& data) {
        const Token& start = peek();
        std::uint32_t hotX = 0, hotY = 0;
        if (!expectWord("BEGIN") || !expectWord("HOTSPOT")) return false;
        // 255 is the last position in the largest picture, 256 pixels. encodeCursor then checks
        // against the actual size: a cursor 32 wide allows 0 to 31.
        if (!expectNumber(255, "hot spot x", hotX) || !expectComma() ||
            !expectNumber(255, "hot spot y", hotY)) {
            return false;
        }
        std::vector<std::string> picture;
        rows(picture);
        std::string problem;
        if (!encodeCursor(picture, static_cast<int>(hotX), static_cast<int>(hotY), data, problem)) {
            return fail(start, problem);
        }
        return expectWord("END");
    }

    bool icon(std::vector<BYTE>& data) {
        const Token& start = peek();
        if (!expectWord("BEGIN")) return false;
        // An entry holding nullopt means declared transparent; a missing entry means undeclared,
        // which the encoder accepts only for '.'.
        std::map<char, std::optional<std::uint32_t>> colours;
        // All COLOR lines must come before the first row: one placed after the rows meets the
        // expectWord("END") below and fails.
        while (isWord("COLOR")) {
            take();
            const Token& t = peek();
            std::string c;
            if (!expectText(c)) return false;
            // Counted after conversion to ANSI, so an accented letter that takes two bytes in the
            // UTF-8 source still counts as one.
            if (c.size() != 1) return fail(t, "a COLOR names one character");
            if (!expectComma()) return false;
            if (isWord("TRANSPARENT")) {
                take();
                colours[c[0]] = std::nullopt;
            } else {
                std::uint32_t rgb = 0;
                if (!expectNumber(0xFFFFFF, "colour 0xRRGGBB", rgb)) return false;
                colours[c[0]] = rgb;
            }
        }
        std::vector<std::string> picture;
        rows(picture);
        std::string problem;
        if (!encodeIcon(picture, colours, data, problem)) return fail(start, problem);
        return expectWord("END");
    }

    // --- files and custom data ----------------------------------------------------------

    bool fileContents(std::vector<BYTE>& data) {
        const Token& t = peek();
        std::string name;
        if (!expectText(name)) return false;
        // Relative names start at the directory of the source file, not the working directory:
        // "a.bmp" in res/app.rc is read from res/a.bmp. A name with a leading '/' is used as it
        // is.
        std::string path = !name.empty() && name[0] == '/' ? name : baseDir_ + "/" + name;
        // Recorded so that the dependency list covers included files as well as the sources. A
        // file used twice is listed twice.
        module_.inputs.push_back(path);
        if (!readWholeFile(path, data)) return fail(t, "cannot read file " + path);
        return true;
    }

    bool bitmap(std::vector<BYTE>& data) {
        const Token& t = peek();
        if (!expectWord("FILE")) return false;
        std::vector<BYTE> file;
        if (!fileContents(file)) return false;
        // 14 bytes of file header plus 12, the size of the smallest bitmap info header. Only the
        // size and the BM signature are checked, not the header fields.
        if (file.size() < 14 + 12 || file[0] != 'B' || file[1] != 'M') {
            return fail(t, "not a BMP file");
        }
        data.assign(file.begin() + 14, file.end()); // the bitmap without its file header
        return true;
    }

    // Two forms: FILE and a name make the whole file the data, with no BEGIN or END; otherwise a
    // block lists items that are appended in order. An empty block is valid and gives no bytes.
    bool customData(std::vector<BYTE>& data) {
        if (isWord("FILE")) {
            take();
            return fileContents(data);
        }
        if (!expectWord("BEGIN")) return false;
        while (!atBlockEnd()) {
            if (!dataItem(data)) return false;
        }
        return expectWord("END");
    }

    bool numbers(std::vector<BYTE>& data, int width) {
        // The limit follows the width, so the high bytes cut off below are known to be zero.
        const std::uint32_t max = width == 1 ? 0xFF : width == 2 ? 0xFFFF : 0xFFFFFFFF;
        const char* what = width == 1 ? "BYTE value" : width == 2 ? "WORD value" : "DWORD value";
        do {
            // From the second round on this takes the separating comma. In the first round it
            // merely permits a comma after the keyword.
            skipComma();
            std::uint32_t value = 0;
            if (!expectNumber(max, what, value)) return false;
            BYTE b[4];
            bytes::putU32(b, value);
            // All four bytes are written to `b` and the first `width` kept, which depends on
            // putU32 storing the low byte first: WORD 0x1234 then adds 34 12.
            data.insert(data.end(), b, b + width);
        } while (peek().kind == TokenKind::Comma);
        return true;
    }

    bool dataItem(std::vector<BYTE>& data) {
        const Token& t = peek();
        std::string text;
        if (isWord("BYTE") || isWord("WORD") || isWord("DWORD")) {
            // The width must be worked out before take(), since isWord looks at the current token.
            int width = isWord("BYTE") ? 1 : isWord("WORD") ? 2 : 4;
            take();
            return numbers(data, width);
        }
        if (isWord("STRING") || isWord("STRINGZ")) {
            bool zero = isWord("STRINGZ");
            take();
            if (!expectText(text)) return false;
            data.insert(data.end(), text.begin(), text.end());
            // STRING adds just the bytes of the text. With STRINGZ, adjacent texts are joined
            // first and share a single closing zero.
            if (zero) data.push_back(0);
            return true;
        }
        if (isWord("FILE")) {
            take();
            // fileContents replaces the vector it is given, so a separate one is needed to keep
            // the items already in `data`.
            std::vector<BYTE> file;
            if (!fileContents(file)) return false;
            data.insert(data.end(), file.begin(), file.end());
            return true;
        }
        return fail(t, "expected BYTE, WORD, DWORD, STRING, STRINGZ, FILE or END");
    }

    // Must not change while parsing: many methods keep references to tokens across calls to
    // take().
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    const std::string& fileName_;
    const std::string& baseDir_;
    Module& module_;
    std::vector<std::string>& errors_;
};

} // namespace

bool compileSource(std::string_view source, const std::string& fileName, const std::string& baseDir,
                   Module& module, std::vector<std::string>& errors) {
    std::vector<Token> tokens;
    // With a malformed token the parser is not run, so the messages for this file are the lexer's
    // alone.
    if (!tokenize(source, fileName, tokens, errors)) return false;
    Parser parser(std::move(tokens), fileName, baseDir, module, errors);
    return parser.run();
}

bool compileFiles(const std::vector<std::string>& paths, Module& module,
                  std::vector<std::string>& errors) {
    bool ok = true;
    for (const std::string& path : paths) {
        std::vector<BYTE> text;
        // Listed before the read is tried; emitDepfile works from this list.
        module.inputs.push_back(path);
        if (!readWholeFile(path, text)) {
            errors.push_back(path + ": cannot read the file");
            ok = false;
            // The remaining files are still compiled, so one run reports the problems of all of
            // them.
            continue;
        }
        std::string_view source(reinterpret_cast<const char*>(text.data()), text.size());
        // The lexer would report these bytes as unexpected characters. On a shorter source, substr
        // returns what there is, so no length check is needed.
        if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3); // byte-order mark
        if (!compileSource(source, path, directoryOf(path), module, errors)) ok = false;
    }
    // Waits for the last file because strings from different sources can share a block: ids 16 and
    // 17 both belong to block 2, wherever they are defined.
    if (ok) addStringBlocks(module);
    return ok;
}

} // namespace quillrc
