#include "svg.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <pugixml.hpp>
#include <sstream>
#include <vector>

namespace assetgen {
namespace {

bool hasClass(const pugi::xml_node& n, std::string_view wanted) {
    std::istringstream words(n.attribute("class").as_string());
    for (std::string w; words >> w;)
        if (w == wanted) return true;
    return false;
}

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
    GError* raw = nullptr;
    std::unique_ptr<RsvgHandle, ObjectUnref> handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &raw));
    std::unique_ptr<GError, GErrorFree> err(raw);
    if (!handle) {
        error = err ? err->message : "not an SVG drawing";
        return nullptr;
    }
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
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
    cairo_surface_flush(surface.get());
    return surface;
}

}  // namespace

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
            auto unmul = [a](unsigned c) { return a ? static_cast<char>((c * 255 + a / 2) / a) : '\0'; };
            char* q = rgba.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
            q[0] = unmul((px >> 16) & 0xff);
            q[1] = unmul((px >> 8) & 0xff);
            q[2] = unmul(px & 0xff);
            q[3] = static_cast<char>(a);
        }
    return true;
}

}  // namespace assetgen
