#include "bmfont.h"

#include <charconv>
#include <sstream>

namespace assetgen {

std::string writeFontText(const FontFile& f) {
    std::ostringstream os;
    os << "info face=\"" << f.face << "\" size=" << f.size
       << " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1\n";
    os << "common lineHeight=" << f.lineHeight << " base=" << f.base << " scaleW=" << f.scaleW
       << " scaleH=" << f.scaleH << " pages=" << f.pages << " packed=0\n";
    for (const auto& [id, file] : f.pageFiles) os << "page id=" << id << " file=\"" << file << "\"\n";
    os << "chars count=" << f.chars.size() << "\n";
    for (const auto& c : f.chars) {
        os << "char id=" << c.id << " x=" << c.x << " y=" << c.y << " width=" << c.width
           << " height=" << c.height << " xoffset=" << c.xoffset << " yoffset=" << c.yoffset
           << " xadvance=" << c.xadvance << " page=" << c.page << " chnl=15\n";
    }
    return os.str();
}

namespace {

// key=value pairs of one line; values may be quoted.
std::map<std::string, std::string> fields(const std::string& line, std::string& tag) {
    std::map<std::string, std::string> out;
    std::size_t i = line.find_first_of(" \t");
    tag = line.substr(0, i);
    while (i != std::string::npos && i < line.size()) {
        i = line.find_first_not_of(" \t\r", i);
        if (i == std::string::npos) break;
        auto eq = line.find('=', i);
        if (eq == std::string::npos) break;
        std::string key = line.substr(i, eq - i);
        std::string value;
        std::size_t j = eq + 1;
        if (j < line.size() && line[j] == '"') {
            auto close = line.find('"', j + 1);
            if (close == std::string::npos) close = line.size();
            value = line.substr(j + 1, close - j - 1);
            i = close + 1;
        } else {
            auto end = line.find_first_of(" \t\r", j);
            value = line.substr(j, end == std::string::npos ? std::string::npos : end - j);
            i = end;
        }
        out[key] = value;
    }
    return out;
}

bool number(const std::map<std::string, std::string>& f, const char* key, int& out) {
    auto it = f.find(key);
    if (it == f.end() || it->second.empty()) return false;
    const auto& s = it->second;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

bool parseFontText(const std::string& text, FontFile& out, std::string& error) {
    out = FontFile{};
    bool haveInfo = false, haveCommon = false;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string tag;
        auto f = fields(line, tag);
        auto bad = [&](const char* what) {
            error = "line " + std::to_string(lineNo) + ": bad " + what;
            return false;
        };
        if (tag == "info") {
            haveInfo = true;
            out.face = f["face"];
            if (!number(f, "size", out.size)) return bad("info size");
        } else if (tag == "common") {
            haveCommon = true;
            if (!number(f, "lineHeight", out.lineHeight) || !number(f, "base", out.base) ||
                !number(f, "scaleW", out.scaleW) || !number(f, "scaleH", out.scaleH) ||
                !number(f, "pages", out.pages))
                return bad("common line");
        } else if (tag == "page") {
            int id = 0;
            if (!number(f, "id", id) || f["file"].empty()) return bad("page line");
            out.pageFiles[id] = f["file"];
        } else if (tag == "chars") {
            if (!number(f, "count", out.declaredChars)) return bad("chars line");
        } else if (tag == "char") {
            FontChar c;
            int id = 0;
            if (!number(f, "id", id) || id < 0 || !number(f, "x", c.x) || !number(f, "y", c.y) ||
                !number(f, "width", c.width) || !number(f, "height", c.height) ||
                !number(f, "xoffset", c.xoffset) || !number(f, "yoffset", c.yoffset) ||
                !number(f, "xadvance", c.xadvance) || !number(f, "page", c.page))
                return bad("char line");
            c.id = static_cast<unsigned>(id);
            out.chars.push_back(c);
        }
    }
    if (!haveInfo || !haveCommon || out.pageFiles.empty() || out.declaredChars < 0) {
        error = "missing info, common, page or chars line";
        return false;
    }
    if (out.declaredChars != static_cast<int>(out.chars.size())) {
        error = "chars count " + std::to_string(out.declaredChars) + " but " +
                std::to_string(out.chars.size()) + " char lines";
        return false;
    }
    return true;
}

}  // namespace assetgen
