// Formatting by the classic wsprintf rules, bounded: %[-][0][width][.precision][l]type with
// the types d, i, u, x, X, c, s and %% for a percent sign (no floating point). Precision
// limits the characters taken from a %s text; a null text prints "(null)". As with the
// classic call the result is at most 1024 characters; the buffer forms also stop at size - 1.
#pragma once

#include <cstdarg>
#include <string>

constexpr int kWsprintfLimit = 1024;

std::string FormatWsprintf(const char* format, ...);
std::string FormatWsprintfV(const char* format, std::va_list args);
// Returns the length written (without the zero); buffer gets a zero whenever size > 0.
int wsprintfBounded(char* buffer, int size, const char* format, ...);
int wvsprintfBounded(char* buffer, int size, const char* format, std::va_list args);
