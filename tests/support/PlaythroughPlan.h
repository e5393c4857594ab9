#pragma once
// The playthrough plan (playthrough/playthrough.txt): script lines strung
// together with the stage walkthroughs, repeats and kill points, expanded
// into the script of the run without kills and the scripts of the killed
// run. The format is described in tests/e2e/playthrough_test.cpp.

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/ScriptText.h"

namespace test_support {

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

inline std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// One stretch of the plan between kill points, already expanded.
struct Piece {
    std::vector<std::string> lines;   // up to the kill point
    std::vector<std::string> resume;  // how the next program picks up after a kill here
    std::vector<std::string> onward;  // the same stretch without the kill
};

class Plan {
public:
    bool load(const std::filesystem::path& file, const std::filesystem::path& walkthroughs) {
        walkthroughs_ = walkthroughs;
        std::vector<std::string> raw = linesOf(readText(file));
        if (raw.empty()) return fail("the plan " + file.string() + " is empty or missing");
        pieces_.emplace_back();
        std::vector<std::string>* into = &pieces_.back().lines;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            const std::vector<std::string> w = wordsOf(raw[i]);
            const std::string at = "plan line " + std::to_string(i + 1) + ": ";
            if (w.empty() || w[0][0] == '#') {
                into->push_back(raw[i]);
            } else if (w[0] == "repeat") {
                std::size_t end = i + 1;
                while (end < raw.size() && wordsOf(raw[end]) != std::vector<std::string>{"end-repeat"}) ++end;
                if (w.size() != 2 || end == raw.size()) return fail(at + "repeat N needs an end-repeat");
                const int n = std::stoi(w[1]);
                for (int k = 0; k < n; ++k)
                    for (std::size_t j = i + 1; j < end; ++j) into->push_back(raw[j]);
                i = end;
            } else if (w[0] == "walkthrough") {
                if (!walkthrough(w, *into)) return fail(at + error_);
            } else if (w[0] == "kill-point") {
                if (into != &pieces_.back().lines) return fail(at + "kill-point inside a kill point");
                into = &pieces_.back().resume;
            } else if (w[0] == "resume") {
                if (into != &pieces_.back().resume) return fail(at + "resume outside a kill point");
            } else if (w[0] == "continue") {
                if (into != &pieces_.back().resume) return fail(at + "continue outside a kill point");
                into = &pieces_.back().onward;
            } else if (w[0] == "end-kill-point") {
                if (into != &pieces_.back().onward) return fail(at + "end-kill-point without continue");
                pieces_.emplace_back();
                into = &pieces_.back().lines;
            } else {
                into->push_back(raw[i]);
            }
        }
        if (into != &pieces_.back().lines) return fail("the plan ends inside a kill point");
        return true;
    }

    // The run without kills.
    std::string whole() const {
        std::string s;
        for (const Piece& p : pieces_) {
            append(s, p.lines);
            append(s, p.onward);
        }
        return s;
    }

    // One script per program of the killed run: each but the last ends in a kill.
    std::vector<std::string> killed() const {
        std::vector<std::string> out;
        std::string s;
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            append(s, pieces_[i].lines);
            if (i + 1 == pieces_.size()) break;
            s += "kill\n";
            out.push_back(s);
            s.clear();
            append(s, pieces_[i].resume);
        }
        out.push_back(s);
        return out;
    }

    const std::string& error() const { return error_; }

private:
    static void append(std::string& s, const std::vector<std::string>& lines) {
        for (const std::string& l : lines) s += l + "\n";
    }

    bool fail(const std::string& why) {
        error_ = why;
        return false;
    }

    // What follows the walkthrough's first tap after it reached the stair.
    bool walkthrough(const std::vector<std::string>& w, std::vector<std::string>& into) {
        int taps = 0;
        if (w.size() == 4 && w[2] == "tutorial") taps = std::stoi(w[3]);
        else if (w.size() != 2) return fail("walkthrough NAME [tutorial K]");
        const std::filesystem::path file = walkthroughs_ / ("walkthrough_" + w[1] + ".txt");
        const std::vector<std::string> lines = linesOf(readText(file));
        std::size_t start = 0;
        bool atStair = false;
        for (; start < lines.size(); ++start) {
            if (lines[start] == "expect-scene StageSelect") atStair = true;
            else if (atStair && lines[start].rfind("tap ", 0) == 0) break;
        }
        if (start == lines.size()) return fail(file.string() + " never taps a step of the stair");
        bool marked = false;
        for (std::size_t i = start + 1; i < lines.size(); ++i) {
            if (lines[i] == "# tutorial") {
                marked = true;
                // The tutorial opens as the intro ends, which after a loading
                // screen comes later than from the stair; then each tap shows
                // the next page after its 0.5 s fade.
                if (taps > 0) into.push_back("wait 3");
                for (int k = 0; k < taps; ++k) {
                    into.push_back("tap 320 568");
                    into.push_back("wait 0.7");
                }
                continue;
            }
            into.push_back(lines[i]);
        }
        if (taps > 0 && !marked) return fail(file.string() + " has no \"# tutorial\" line");
        return true;
    }

    std::filesystem::path walkthroughs_;
    std::vector<Piece> pieces_;
    std::string error_;
};

}  // namespace test_support
