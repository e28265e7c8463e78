#pragma once
// CP932 text at the edges of the kit: window titles, message boxes, glyphs.
#include <string>
#include <vector>

std::string CP932ToUtf8(const std::string& cp932);
// One code point per character; bytes that do not decode become U+FFFD.
std::vector<char32_t> CP932ToCodePoints(const char* text, size_t length);
