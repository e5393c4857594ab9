#pragma once
// Text files of the end-to-end tests: reading one whole, and filling a
// script's @OUT@ with the folder its screenshots go to.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace test_support {

// The file's text, or "" when it cannot be read.
inline std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// `script` with every "@OUT@" replaced by `out`.
inline std::string withOut(std::string script, const std::string& out) {
    for (std::size_t at = 0; (at = script.find("@OUT@", at)) != std::string::npos; at += out.size())
        script.replace(at, 5, out);
    return script;
}

}  // namespace test_support
