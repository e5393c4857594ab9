#pragma once
// Text files of the end-to-end tests: reading one whole, listing the
// scripts of a folder and naming a test after one, and filling a script's @OUT@ with the folder its
// screenshots go to.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace test_support {

// The file's text, or "" when it cannot be read.
inline std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The names of the scripts (".txt") in `dir`, sorted; none when it cannot
// be read.
inline std::vector<std::string> scriptsIn(const std::filesystem::path& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().extension() == ".txt") files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

// A test's name for the script file `file`: its stem, with every character
// a test name cannot hold made '_'.
inline std::string scriptTestName(const std::string& file) {
    std::string n = std::filesystem::path(file).stem().string();
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

// `script` with every "@OUT@" replaced by `out`.
inline std::string withOut(std::string script, const std::string& out) {
    for (std::size_t at = 0; (at = script.find("@OUT@", at)) != std::string::npos; at += out.size())
        script.replace(at, 5, out);
    return script;
}

}  // namespace test_support
