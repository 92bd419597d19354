/*
 * Splits resource source text into tokens in one forward pass. The loop in run skips blanks and
 * comments, then next picks a reader by the first character; the readers move the shared position
 * pos_ and fill in the token. line_ advances only in skipSpaceAndComments, which is why other code
 * stops in front of a newline. A malformed token is reported and the rest of its line dropped, but
 * scanning goes on, so one pass can report several errors.
 */
#include "resources/compiler/lexer.h"

#include <cctype>

#include "platform/kernel/codepage.h"

namespace quillrc {

namespace {

class Lexer {
public:
    Lexer(std::string_view source, const std::string& fileName, std::vector<std::string>& errors)
        : source_(source), fileName_(fileName), errors_(errors) {}

    bool run(std::vector<Token>& tokens) {
        bool ok = true;
        for (;;) {
            skipSpaceAndComments();
            if (pos_ >= source_.size()) break;
            Token token;
            token.line = line_;
            if (!next(token)) {
                ok = false;
                skipToLineEnd();
                continue;
            }
            tokens.push_back(std::move(token));
        }
        // A default token has kind End. The parser falls back on the last token when it looks past
        // the list, so this one must be present even for empty source.
        Token end;
        end.line = line_;
        tokens.push_back(end);
        return ok;
    }

private:
    // Past the end this yields '\0', which is no digit, name character or quote, so the loops that
    // test peek() stop there without a bounds check of their own.
    char peek(std::size_t ahead = 0) const {
        return pos_ + ahead < source_.size() ? source_[pos_ + ahead] : '\0';
    }

    void error(const std::string& message) {
        errors_.push_back(fileName_ + ":" + std::to_string(line_) + ": " + message);
    }

    // Stops on the newline, not after it, so that skipSpaceAndComments still counts the line.
    void skipToLineEnd() {
        while (pos_ < source_.size() && source_[pos_] != '\n')
            ++pos_;
    }

    void skipSpaceAndComments() {
        while (pos_ < source_.size()) {
            char c = source_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '/' && peek(1) == '/') {
                skipToLineEnd();
            } else {
                break;
            }
        }
    }

    // The cast matters here and in isNameChar: the <cctype> functions are undefined for negative
    // values, which UTF-8 bytes above 0x7F become where char is signed.
    static bool isNameStart(char c) {
        return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
    }
    static bool isNameChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    }

    bool next(Token& token) {
        char c = peek();
        if (c == ',') {
            ++pos_;
            token.kind = TokenKind::Comma;
            return true;
        }
        if (c == '|') {
            ++pos_;
            token.kind = TokenKind::Bar;
            return true;
        }
        if (c == '"') return readText(token);
        if (std::isdigit(static_cast<unsigned char>(c))) return readNumber(token);
        if (isNameStart(c)) {
            std::size_t start = pos_;
            while (isNameChar(peek()))
                ++pos_;
            token.kind = TokenKind::Name;
            token.text = std::string(source_.substr(start, pos_ - start));
            return true;
        }
        error(std::string("unexpected character '") + c + "'");
        return false;
    }

    // Reads decimal or 0x numbers of up to 32 bits. There is no sign: '-' is not the start of any
    // token.
    bool readNumber(Token& token) {
        std::size_t start = pos_;
        int base = 10;
        if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
            base = 16;
            pos_ += 2;
        }
        std::uint64_t value = 0;
        std::size_t digits = 0;
        while (std::isxdigit(static_cast<unsigned char>(peek()))) {
            char d = peek();
            int v =
                std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : std::tolower(d) - 'a' + 10;
            // The loop accepts hex digits in either base, so a letter in a decimal number ends it
            // here: "12ab" stops at 'a' and is then rejected as malformed below.
            if (v >= base) break;
            value = value * static_cast<unsigned>(base) + static_cast<unsigned>(v);
            // Checked after each digit, so `value` is at most 0xFFFFFFFF before the next
            // multiplication and cannot overflow its 64 bits. 4294967295 passes, 4294967296 does
            // not.
            if (value > 0xFFFFFFFFu) {
                error("number too large");
                return false;
            }
            ++pos_;
            ++digits;
        }
        // Catches "0x" without digits and numbers that run into a name; the rest of the word is
        // consumed so that the message shows all of it.
        if (digits == 0 || isNameChar(peek())) {
            while (isNameChar(peek()))
                ++pos_;
            error("malformed number '" + std::string(source_.substr(start, pos_ - start)) + "'");
            return false;
        }
        token.kind = TokenKind::Number;
        token.value = static_cast<std::uint32_t>(value);
        return true;
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Converts the UTF-8 run collected so far to ANSI and appends it.
    bool flushRun(std::string& run, std::string& out) {
        if (run.empty()) return true;
        std::string ansi;
        std::size_t at = 0;
        if (!codepage::ansiFromUtf8Exact(run, ansi, &at)) {
            // `at` serves as the length of the part before the offending character, which the
            // message quotes to help find the place.
            error("character without an ANSI code in text near \"" + run.substr(0, at) + "\"");
            return false;
        }
        out += ansi;
        run.clear();
        return true;
    }

    // Called with pos_ just after the backslash. The simple escapes join the UTF-8 run and are
    // converted with it; \x writes its byte to `out` directly.
    bool readEscape(std::string& run, std::string& out) {
        char e = peek();
        ++pos_;
        switch (e) {
        case 't':
            run += '\t';
            return true;
        case 'r':
            run += '\r';
            return true;
        case 'n':
            run += '\n';
            return true;
        case '"':
            run += '"';
            return true;
        case '\\':
            run += '\\';
            return true;
        case 'x': {
            int high = hexDigit(peek());
            int low = hexDigit(peek(1));
            if (high < 0 || low < 0) {
                error("\\x needs two hex digits");
                return false;
            }
            pos_ += 2;
            // The byte is already in the ANSI code page: it bypasses the conversion.
            if (!flushRun(run, out)) return false;
            // The run had to be flushed first to keep the order: in "a\x41b" the a is converted,
            // then byte 0x41 is added, and b starts a new run.
            out += static_cast<char>(high * 16 + low);
            return true;
        }
        default:
            error(std::string("unknown escape \\") + e);
            return false;
        }
    }

    // Source bytes are collected in `run` and converted together, since a UTF-8 character may span
    // several bytes and cannot be converted one byte at a time.
    bool readText(Token& token) {
        ++pos_; // opening quote
        std::string run;
        std::string out;
        for (;;) {
            // The newline is not consumed here, so the line count stays right for the next token.
            if (pos_ >= source_.size() || peek() == '\n') {
                error("text not closed on its line");
                return false;
            }
            char c = peek();
            ++pos_;
            if (c == '"') break;
            if (c == '\\') {
                if (!readEscape(run, out)) return false;
            } else {
                run += c;
            }
        }
        if (!flushRun(run, out)) return false;
        token.kind = TokenKind::Text;
        token.text = std::move(out);
        return true;
    }

    // A view and two references: the source, the file name and the error list must outlive the
    // lexer. Tokens own copies of their text and do not depend on the source afterwards.
    std::string_view source_;
    const std::string& fileName_;
    std::vector<std::string>& errors_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

} // namespace

bool tokenize(std::string_view source, const std::string& fileName, std::vector<Token>& tokens,
              std::vector<std::string>& errors) {
    // Tokens and errors are appended; neither list is cleared first.
    Lexer lexer(source, fileName, errors);
    return lexer.run(tokens);
}

} // namespace quillrc
