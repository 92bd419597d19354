// Tokens of the resource source language: names, numbers, quoted texts and commas, with "//"
// comments. Texts are UTF-8 in the source and come out in the ANSI code page; the escapes
// \t \r \n \" \\ and \xNN (a byte in hex) are understood.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillrc {

enum class TokenKind { Name, Number, Text, Comma, Bar, End }; // Bar: '|' in style expressions

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;        // the name, or the ANSI bytes of a text
    std::uint32_t value = 0; // of a number
    int line = 0;
};

// Splits `source` into tokens; false with messages in `errors` ("file:line: ...") on a
// malformed token. The list always ends with an End token.
bool tokenize(std::string_view source, const std::string& fileName, std::vector<Token>& tokens,
              std::vector<std::string>& errors);

} // namespace quillrc
