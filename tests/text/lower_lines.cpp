// Lowercases texts for lowercase_test.py: each input line is the hexadecimal form of one UTF-8 text,
// and each output line the hexadecimal form of to_lower_unicode of it. Hexadecimal keeps line feeds
// and carriage returns inside the texts apart from the lines, on every platform.
#include <cstdio>
#include <iostream>
#include <string>

#include <kestrova/text/unicode_lower.h>

namespace {

int hex_value(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

} // namespace

int main() {
    std::ios::sync_with_stdio(false);
    std::string line;
    std::string text;
    std::string out;
    constexpr char digits[] = "0123456789abcdef";
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        text.clear();
        for (std::size_t i = 0; i + 1 < line.size(); i += 2) {
            const int high = hex_value(line[i]);
            const int low = hex_value(line[i + 1]);
            if (high < 0 || low < 0) {
                std::cerr << "not hexadecimal: " << line << '\n';
                return 2;
            }
            text.push_back(static_cast<char>(high * 16 + low));
        }
        out.clear();
        for (const char c : kestrova::text::to_lower_unicode(text)) {
            out.push_back(digits[static_cast<unsigned char>(c) >> 4]);
            out.push_back(digits[static_cast<unsigned char>(c) & 15]);
        }
        out.push_back('\n');
        std::cout << out;
    }
    return std::cout.flush() ? 0 : 1;
}
