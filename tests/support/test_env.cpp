/*
 * Reads files back as whole texts or as lines, and gives paths the form a Linux program expects. A
 * file that cannot be opened throws, but a core log that does not exist counts as having no lines.
 */
#include "test_env.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kestrova::test {

namespace fs = std::filesystem;

std::string unix_path(const fs::path& path) {
    std::string text = path.generic_string();
#ifdef _WIN32
    // generic_string has already turned backslashes into slashes, so "Z:\tmp\a" ends up as
    // "/tmp/a". Paths on other drives keep their letter.
    if (text.size() >= 2 && (text[0] == 'Z' || text[0] == 'z') && text[1] == ':') {
        text.erase(0, 2);
    }
#endif
    return text;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> read_lines(const fs::path& path) {
    const std::string text = read_file(path);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // "a\nb" and "a\nb\n" both give "a" and "b"; an empty file gives no lines, and a blank line
    // gives an empty string.
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> core_log_lines(const fs::path& local_app_data) {
    const auto file = local_app_data / "Kestrova" / "log.txt";
    return fs::exists(file) ? read_lines(file) : std::vector<std::string>{};
}

} // namespace kestrova::test
