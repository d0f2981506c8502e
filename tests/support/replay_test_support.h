/*
 * Supplies replay tests with bytes, taken from a fixture file or a text, and with a temporary file
 * of a chosen name that holds such bytes. A fixture that cannot be opened and a file that cannot
 * be written both throw, which ends the test with the name in the message.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "temp_folder.h"

namespace kestrova::test {

using Bytes = std::vector<std::uint8_t>;

inline std::filesystem::path fixture_path(std::string_view name) {
    return std::filesystem::path(KESTROVA_TEST_DATA) / "replay" / std::filesystem::path(name);
}

inline Bytes read_fixture(std::string_view name) {
    // Binary mode keeps carriage returns and line feeds as stored on Windows.
    std::ifstream in(fixture_path(name), std::ios::binary);
    if (!in) {
        throw std::runtime_error("missing fixture " + std::string(name));
    }
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline Bytes bytes_of(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// One file with exactly the chosen name, alone in a fresh folder.
class TempFile {
public:
    TempFile(std::string_view file_name, std::span<const std::uint8_t> bytes)
        : folder_("replay"), path_(folder_ / std::filesystem::path(file_name)) {
        std::ofstream out(path_, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            throw std::runtime_error("cannot write " + path_.string());
        }
    }

    const std::filesystem::path& path() const { return path_; }

private:
    // Declared before path_, which is built from it during construction.
    TempFolder folder_;
    std::filesystem::path path_;
};

} // namespace kestrova::test
