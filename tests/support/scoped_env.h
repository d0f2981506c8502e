#pragma once

#include <optional>
#include <string>

namespace kestrova::test {

// Sets an environment variable (or removes it, given nothing) for the scope; restores it afterwards.
// On Windows it writes the process environment block, which is what the core and the host read.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
#ifdef _WIN32
    // Any UTF-16 value, unpaired surrogates included.
    ScopedEnv(std::string name, const std::wstring& value);
#endif
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv();

private:
    std::string name_;
#ifdef _WIN32
    std::optional<std::wstring> previous_;
#else
    std::optional<std::string> previous_;
#endif
};

} // namespace kestrova::test
