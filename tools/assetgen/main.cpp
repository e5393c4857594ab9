// lumbrava_assetgen: makes the placeholder pictures, sounds and fonts of the
// manifest into the build's asset folder, or checks them with --verify.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/backend/sdl/SdlLibraries.h"
#include "generate.h"
#include "manifest.h"
#include "roomart.h"
#include "roomdata.h"

namespace {

// Returns 2 so that a wrong command line can be told from a failed run, which exits with 1.
int usage() {
    std::fprintf(stderr,
                 "usage: lumbrava_assetgen --manifest FILE --out DIR --font FILE [--src DIR] [--jobs N]\n"
                 "       lumbrava_assetgen --verify --manifest FILE --out DIR\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    assetgen::Options opt;
    std::string manifestFile;
    bool verifyOnly = false;
    for (int i = 1; i < argc; ++i) {
        // Matches an option only if another argument follows it. A trailing "--out" therefore
        // falls through to usage() instead of reading past the end of argv; "--verify" takes no
        // value and is compared directly.
        auto arg = [&](const char* name) { return std::strcmp(argv[i], name) == 0 && i + 1 < argc; };
        if (std::strcmp(argv[i], "--verify") == 0) verifyOnly = true;
        else if (arg("--manifest")) manifestFile = argv[++i];
        else if (arg("--out")) opt.outDir = argv[++i];
        else if (arg("--src")) opt.sourceDir = argv[++i];
        else if (arg("--font")) opt.fontFile = argv[++i];
        else if (arg("--jobs")) opt.jobs = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else return usage();
    }
    // A font is demanded only when generating, since verify() takes just the manifest and the
    // output folder.
    if (manifestFile.empty() || opt.outDir.empty() || (!verifyOnly && opt.fontFile.empty())) return usage();

    std::string libraryError;
    if (!engine::startFontAndImageLibraries(&libraryError)) {
        std::fprintf(stderr, "lumbrava_assetgen: font library: %s\n", libraryError.c_str());
        return 1;
    }

    // Manifest errors don't end the run: the entries that did parse are still generated or
    // checked, and status keeps the 1 until exit.
    auto manifest = assetgen::loadManifest(manifestFile);
    for (const auto& e : manifest.errors) std::fprintf(stderr, "lumbrava_assetgen: %s\n", e.c_str());
    int status = manifest.errors.empty() ? 0 : 1;

    if (verifyOnly) {
        auto problems = assetgen::verify(manifest, opt.outDir);
        for (const auto& p : problems) std::fprintf(stderr, "lumbrava_assetgen: %s\n", p.c_str());
        std::printf("lumbrava_assetgen: %zu entries checked, %zu problems\n", manifest.entries.size(),
                    problems.size());
        if (!problems.empty()) status = 1;
    } else {
        // The room pictures are composed from the room files and the game's tables.
        assetgen::RoomArt rooms;
        std::vector<std::string> roomErrors;
        // No command-line option sets artDir, so from here it resolves to the "art" folder under
        // --src.
        const auto artDir = opt.artDir.empty() ? opt.sourceDir / "art" : opt.artDir;
        const bool composes = std::any_of(manifest.entries.begin(), manifest.entries.end(),
                                          [](const auto& e) { return e.kind == assetgen::Kind::Room; });
        // A manifest without room entries skips this load, so missing room data can't fail such a
        // build.
        if (composes) assetgen::loadRoomArt(manifest, opt.sourceDir, artDir, rooms, roomErrors);
        for (const auto& w : rooms.warnings) std::fprintf(stderr, "lumbrava_assetgen: warning: %s\n", w.c_str());
        for (const auto& e : roomErrors) std::fprintf(stderr, "lumbrava_assetgen: %s\n", e.c_str());
        if (!roomErrors.empty()) status = 1;
        // opt outlives rooms, which ends with this block, so the pointer may be used only until
        // then; generate() is its one user here.
        opt.rooms = &rooms;
        auto report = assetgen::generate(manifest, opt);
        for (const auto& w : report.warnings) std::fprintf(stderr, "lumbrava_assetgen: warning: %s\n", w.c_str());
        for (const auto& e : report.errors) std::fprintf(stderr, "lumbrava_assetgen: %s\n", e.c_str());
        std::printf("lumbrava_assetgen: %d files generated, %d authored files copied\n", report.written,
                    report.copied);
        // Warnings are printed but leave the exit status alone; any error turns it into 1.
        if (!report.errors.empty()) status = 1;
    }
    // Both branches arrive here, and rooms and the report have already been destroyed by now.
    engine::stopFontAndImageLibraries();
    return status;
}
