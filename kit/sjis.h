#pragma once
// CP932 text at the edges of the kit: window titles, message boxes, glyphs.
#include <cstddef>
#include <string>
#include <vector>

std::string CP932ToUtf8(const std::string& cp932);
// One code point per character; bytes that do not decode become U+FFFD.
std::vector<char32_t> CP932ToCodePoints(const char* text, size_t length);
// Decodes the character at text[i] (i < length), advances i past its bytes
// (one or two) and returns its code point, U+FFFD when it does not decode.
char32_t CP932Next(const char* text, size_t length, size_t& i);
