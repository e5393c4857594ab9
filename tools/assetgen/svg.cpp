/*
 * Prepares SVG text and turns it into pixels. inlineParts copies what a drawing uses from other
 * files into the drawing, and pickState cuts a drawing down to one of its state groups; both parse
 * with pugixml and return new text. rasteriseSvg and rasteriseSvgToRgba share render, which draws
 * with librsvg on a cairo surface, and differ in how they hand the pixels on. render gets bare
 * text with no folder to look in, so references to other files have to be inlined before it.
 */
#include "svg.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <vector>

namespace assetgen {
namespace {

// Compares whole words: the class "state wide" has "state", "states" does not.
bool hasClass(const pugi::xml_node& n, std::string_view wanted) {
    std::istringstream words(n.attribute("class").as_string());
    for (std::string w; words >> w;)
        if (w == wanted) return true;
    return false;
}

// These deleters let the early returns in render free what was made so far. unique_ptr does not
// call them for null, which g_error_free would not accept.
struct GErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
struct ObjectUnref {
    void operator()(gpointer p) const { g_object_unref(p); }
};
struct SurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextFree {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;

// Draws the SVG into a new premultiplied ARGB surface.
Surface render(std::string_view svg, int width, int height, std::string& error) {
    // librsvg sets this only on failure, so once a handle exists it is still null and can serve
    // the render call too.
    GError* raw = nullptr;
    std::unique_ptr<RsvgHandle, ObjectUnref> handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &raw));
    std::unique_ptr<GError, GErrorFree> err(raw);
    if (!handle) {
        error = err ? err->message : "not an SVG drawing";
        return nullptr;
    }
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    // cairo returns an error surface instead of null, for example for an impossible size, so the
    // status must be asked.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        error = "cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " picture";
        return nullptr;
    }
    std::unique_ptr<cairo_t, ContextFree> cr(cairo_create(surface.get()));
    const RsvgRectangle viewport{0, 0, double(width), double(height)};
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &raw)) {
        err.reset(raw);
        error = err ? err->message : "cannot render";
        return nullptr;
    }
    // Pending drawing has to be finished before rasteriseSvgToRgba reads the surface's memory
    // directly.
    cairo_surface_flush(surface.get());
    return surface;
}

std::string xmlError(const pugi::xml_parse_result& parsed) {
    return std::string("not XML: ") + parsed.description() + " at byte " + std::to_string(parsed.offset);
}

std::set<std::string> idsOf(const pugi::xml_document& doc) {
    std::set<std::string> ids;
    for (pugi::xpath_node x : doc.select_nodes("//*[@id]")) ids.insert(x.node().attribute("id").as_string());
    return ids;
}

// Calls `f` on every reference under `root` (href and xlink:href values,
// url(...) in any attribute; "data:" values are no references), which may
// change it in place; stops at the first `f` that returns false.
template <class F>
bool forEachReference(pugi::xml_node root, F&& f) {
    // The node list is complete before the first call of f, so parts that f copies into the same
    // document are not walked again; load resolves their references before it copies them.
    for (pugi::xpath_node x : root.select_nodes("descendant-or-self::*"))
        for (pugi::xml_attribute a : x.node().attributes()) {
            const std::string_view name = a.name();
            std::string value = a.value();
            if (name == "href" || name == "xlink:href") {
                if (value.empty() || value.rfind("data:", 0) == 0) continue;
                if (!f(value)) return false;
                a.set_value(value.c_str());
                continue;
            }
            // Rebuilds the value in pieces. For "url('#a') x", with f turning #a into #b, out
            // becomes "url(#b" and pos stands on the ')', so the tail adds ") x". Quotes and
            // blanks are dropped, so f sees the bare reference.
            std::string out;
            std::size_t pos = 0;
            for (std::size_t at = value.find("url("); at != std::string::npos; at = value.find("url(", pos)) {
                const std::size_t start = at + 4, end = value.find(')', start);
                if (end == std::string::npos) break;
                std::string ref = value.substr(start, end - start);
                std::erase_if(ref, [](char c) { return c == '"' || c == '\'' || c == ' '; });
                if (!ref.empty() && ref.rfind("data:", 0) != 0 && !f(ref)) return false;
                out += value.substr(pos, start - pos) + ref;
                pos = end;
            }
            if (pos == 0) continue;
            out += value.substr(pos);
            a.set_value(out.c_str());
        }
    return true;
}

// The drawings one drawing uses, copied into its <defs> under ids of their
// own: "parts/heroine.svg#wave" becomes "#partN-wave". librsvg follows a
// reference into another file only one level deep (what the used element
// refers to is looked up in the drawing itself), so the generator does it.
class Parts {
public:
    Parts(pugi::xml_document& drawing, std::filesystem::path artDir)
        : drawing_(drawing), artDir_(std::move(artDir).lexically_normal()) {}

    // Resolves the references under `root`, a node of the document whose ids
    // are `ids`, which lies in `dir`; `prefix` is what its ids were given
    // ("" for the drawing) and `where` names it in messages.
    bool resolve(pugi::xml_node root, const std::set<std::string>& ids, const std::filesystem::path& dir,
                 const std::string& prefix, const std::string& where, std::string& error) {
        return forEachReference(root, [&](std::string& ref) {
            const std::string from = (where.empty() ? "" : where + " ") + "refers to '" + ref + "': ";
            const std::size_t hash = ref.find('#');
            const std::string file = ref.substr(0, hash), id = hash == std::string::npos ? "" : ref.substr(hash + 1);
            if (file.empty()) {
                if (id.empty()) return true;
                if (!ids.count(id)) {
                    error = from + "no element '" + id + "' in it";
                    return false;
                }
                // load gives the ids of a part its prefix, so references inside the part must
                // follow. For the drawing itself the prefix is empty and the reference stays as it
                // was.
                ref = "#" + prefix + id;
                return true;
            }
            // The file is looked up from the folder of the document that names it. In art/objects,
            // "../parts/heroine.svg#wave" leads to art/parts/heroine.svg, rel is
            // parts/heroine.svg, and as the first part it becomes "#part1-wave".
            const std::filesystem::path full = (dir / file).lexically_normal();
            const std::filesystem::path rel = full.lexically_relative(artDir_);
            // A colon catches schemes such as "http:", an empty rel means that one path is
            // absolute and the other is not, and a leading ".." lies outside the art folder.
            if (file.find(':') != std::string::npos || rel.empty() || *rel.begin() == "..") {
                error = from + "only drawings under the art folder can be used";
                return false;
            }
            const Part* part = load(full, rel.generic_string(), from, error);
            if (!part) return false;
            if (id.empty() || !part->ids.count(id)) {
                error = from + rel.generic_string() + " has no element '" + id + "'";
                return false;
            }
            ref = "#" + part->prefix + id;
            return true;
        });
    }

private:
    struct Part {
        std::string prefix;
        std::set<std::string> ids;
    };

    // The part in `file`, copied into the drawing the first time it is used.
    const Part* load(const std::filesystem::path& file, const std::string& shown, const std::string& from,
                     std::string& error) {
        // Keyed by the normalised path, so two spellings of one file share a copy.
        if (auto it = parts_.find(file); it != parts_.end()) return &it->second;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            error = from + shown + " is missing";
            return nullptr;
        }
        pugi::xml_document doc;
        if (const auto parsed = doc.load_file(file.c_str(), pugi::parse_full); !parsed) {
            error = from + shown + " is " + xmlError(parsed);
            return nullptr;
        }
        // Entered before its own references are resolved, so parts may use each other.
        Part& part = parts_[file];
        // The new entry is already counted, so the first part gets "part1-". If a uses b and b
        // uses a, the second look-up of a finds this entry and needs its prefix and ids, so both
        // must be set before resolve; otherwise the two would load each other without end.
        part.prefix = "part" + std::to_string(parts_.size()) + "-";
        part.ids = idsOf(doc);
        const std::string prefix = part.prefix;
        const std::set<std::string> ids = part.ids;
        if (!resolve(doc.document_element(), ids, file.parent_path(), prefix, shown, error)) return nullptr;
        for (pugi::xpath_node x : doc.select_nodes("//*[@id]")) {
            pugi::xml_attribute id = x.node().attribute("id");
            id.set_value((prefix + id.as_string()).c_str());
        }
        // One <defs> serves all parts and is made when the first is copied; what lies in it is
        // painted only where something refers to it. The xlink prefix is declared because a part
        // may use xlink:href in a drawing that does not.
        if (!defs_) {
            pugi::xml_node root = drawing_.document_element();
            if (!root.attribute("xmlns:xlink")) root.append_attribute("xmlns:xlink") = "http://www.w3.org/1999/xlink";
            defs_ = root.prepend_child("defs");
        }
        for (pugi::xml_node child : doc.document_element().children()) defs_.append_copy(child);
        return &parts_[file];
    }

    pugi::xml_document& drawing_;
    std::filesystem::path artDir_;
    pugi::xml_node defs_;
    std::map<std::filesystem::path, Part> parts_;
};

}  // namespace

// Paths are compared as text, so drawing and artDir must both be absolute or both relative to the
// same folder. out is written only on success.
bool inlineParts(std::string_view svg, const std::filesystem::path& drawing, const std::filesystem::path& artDir,
                 std::string& out, std::string& error) {
    pugi::xml_document doc;
    if (const auto parsed = doc.load_buffer(svg.data(), svg.size(), pugi::parse_full); !parsed) {
        error = xmlError(parsed);
        return false;
    }
    Parts parts(doc, artDir);
    if (!parts.resolve(doc.document_element(), idsOf(doc), drawing.parent_path(), "", "", error)) return false;
    std::ostringstream os;
    doc.save(os, "", pugi::format_raw);
    out = os.str();
    return true;
}

// An empty state keeps the first group in document order: with groups closed and open, "" removes
// open and "open" removes closed. Without state groups the text is passed on byte for byte.
bool pickState(std::string_view svg, std::string_view state, std::string& out, std::string& error) {
    pugi::xml_document doc;
    const auto parsed = doc.load_buffer(svg.data(), svg.size(), pugi::parse_full);
    if (!parsed) {
        error = std::string("not XML: ") + parsed.description() + " at byte " + std::to_string(parsed.offset);
        return false;
    }
    std::vector<pugi::xml_node> states;
    for (pugi::xpath_node x : doc.select_nodes("//*[@class]"))
        if (hasClass(x.node(), "state")) states.push_back(x.node());
    if (states.empty()) {
        if (!state.empty()) {
            error = "has no state groups, so no state '" + std::string(state) + "'";
            return false;
        }
        out.assign(svg);
        return true;
    }
    // Stays null while a requested state is not found, which is how an unknown name is noticed
    // below. If two groups share the id, the last one is kept.
    pugi::xml_node keep = state.empty() ? states.front() : pugi::xml_node();
    std::string names;
    for (const auto& n : states) {
        if (!state.empty() && state == n.attribute("id").as_string()) keep = n;
        names += std::string(names.empty() ? "" : ", ") + n.attribute("id").as_string();
    }
    if (!keep) {
        error = "has no state '" + std::string(state) + "' (its states: " + names + ")";
        return false;
    }
    for (auto& n : states)
        if (n != keep) n.parent().remove_child(n);
    std::ostringstream os;
    doc.save(os, "", pugi::format_raw);
    out = os.str();
    return true;
}

bool rasteriseSvg(std::string_view svg, int width, int height, const std::filesystem::path& png,
                  std::string& error) {
    Surface surface = render(svg, width, height, error);
    if (!surface) return false;
    // cairo's PNG writer takes the premultiplied alpha out itself, so the pixels need no
    // conversion here.
    const cairo_status_t st = cairo_surface_write_to_png(surface.get(), png.string().c_str());
    if (st != CAIRO_STATUS_SUCCESS) {
        error = std::string("cannot write: ") + cairo_status_to_string(st);
        return false;
    }
    return true;
}

bool rasteriseSvgToRgba(std::string_view svg, int width, int height, std::string& rgba, std::string& error) {
    Surface surface = render(svg, width, height, error);
    if (!surface) return false;
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    rgba.assign(std::size_t(width) * std::size_t(height) * 4, '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Cairo keeps premultiplied ARGB in native-endian 32-bit words.
            std::uint32_t px;
            std::memcpy(&px, data + std::size_t(y) * std::size_t(stride) + std::size_t(x) * 4, 4);
            const unsigned a = px >> 24;
            // Divides the alpha back out with rounding: a = 128 and c = 64 give (64 * 255 + 64) /
            // 128 = 128. A fully transparent pixel has no colour to regain and must not divide by
            // zero.
            auto unmul = [a](unsigned c) { return a ? static_cast<char>((c * 255 + a / 2) / a) : '\0'; };
            // The output has no row padding, unlike a cairo row, which may: in a picture 10 wide,
            // pixel (2, 1) starts at byte (1 * 10 + 2) * 4 = 48.
            char* q = rgba.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
            q[0] = unmul((px >> 16) & 0xff);
            q[1] = unmul((px >> 8) & 0xff);
            q[2] = unmul(px & 0xff);
            q[3] = static_cast<char>(a);
        }
    return true;
}

}  // namespace assetgen
