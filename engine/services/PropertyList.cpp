/*
 * Turns XML property lists into Value trees. load checks the size, parses the XML with pugixml and
 * finds the one node inside the plist element; Reader then walks down from it, recursing through
 * value, array and dict with a depth count. The first failure stops the walk and leaves a message
 * in an error string. readRoot logs that message and returns an empty container, while parsePlist
 * hands it to the caller and logs nothing; either way a partly read tree is dropped.
 */
#include "engine/services/PropertyList.h"

#include <charconv>
#include <cstring>
#include <type_traits>
#include <pugixml.hpp>

#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"

namespace engine {

namespace {

const char* kTag = "PropertyList";

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Comments, processing instructions and the whitespace that lays out
// containers (kept by the parser only as an element's sole child, as in
// "<array>\n</array>").
bool layout(const pugi::xml_node& c) {
    if (c.type() == pugi::node_comment || c.type() == pugi::node_pi) return true;
    return c.type() == pugi::node_pcdata && trim(c.value()).empty();
}

// Text content of a leaf element; false when it holds elements.
bool leafText(const pugi::xml_node& node, std::string& out) {
    out.clear();
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        switch (c.type()) {
            case pugi::node_pcdata:
            // Pieces on both sides of a comment are joined, so "12", a comment and "3" read as
            // "123".
            case pugi::node_cdata: out += c.value(); break;
            case pugi::node_comment:
            case pugi::node_pi: break;
            // A nested element ends the read; out may already hold the text before it.
            default: return false;
        }
    }
    return true;
}

bool parseInteger(std::string_view s, std::int64_t& out) {
    s = trim(s);
    // from_chars takes a leading minus but no plus, so "+7" has to lose its sign here to read as
    // 7.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be used up: "12abc" stops at the a and fails. A number too large for 64
    // bits fails through res.ec.
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

bool parseReal(std::string_view s, double& out) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars ignores the locale, so the decimal sign is a dot everywhere; "1,5" stops at the
    // comma and fails.
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

// Builds Values by recursion. Each method returns false at the first problem with the reason in
// error, and its callers pass the false up without touching that message. An items or map argument
// may be partly filled by then.
class Reader {
public:
    std::string error;

    // depth is the number of containers around node. Only array and dict test it, so a leaf inside
    // the deepest permitted container is still accepted.
    bool value(const pugi::xml_node& node, int depth, Value& out) {
        if (node.type() != pugi::node_element) return fail("unexpected text", node);
        const char* name = node.name();
        if (std::strcmp(name, "dict") == 0) return dict(node, depth, out);
        if (std::strcmp(name, "array") == 0) return array(node, depth, out);
        std::string text;
        // Every element past this point must be a leaf, so the text is gathered once for all the
        // names below. An unknown element that holds others is therefore reported here, not as
        // unknown.
        if (!leafText(node, text)) return fail("element inside <" + std::string(name) + ">", node);
        if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0 ||
            std::strcmp(name, "data") == 0) {
            // The text is kept untrimmed, and dates and data stay as written, with no decoding.
            out = Value(std::move(text));
            return true;
        }
        if (std::strcmp(name, "integer") == 0) {
            std::int64_t v = 0;
            if (!parseInteger(text, v)) return fail("bad integer \"" + text.substr(0, 40) + "\"", node);
            out = Value(v);
            return true;
        }
        if (std::strcmp(name, "real") == 0) {
            double v = 0;
            if (!parseReal(text, v)) return fail("bad real \"" + text.substr(0, 40) + "\"", node);
            out = Value(v);
            return true;
        }
        if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
            if (!trim(text).empty()) return fail("text inside <" + std::string(name) + "/>", node);
            out = Value(name[0] == 't');
            return true;
        }
        return fail("unknown element <" + std::string(name).substr(0, 40) + ">", node);
    }

private:
    bool fail(const std::string& what, const pugi::xml_node& node) {
        error = what + " at offset " + std::to_string(node.offset_debug());
        return false;
    }

    bool deeper(int depth, const pugi::xml_node& node) {
        // The root container has depth 0, so 256 nested containers pass (depths 0 to 255) and one
        // more fails. This bounds Reader's recursion, and with it the stack a document can use.
        if (depth >= kPlistMaxDepth) return fail("nested deeper than " + std::to_string(kPlistMaxDepth), node);
        return true;
    }

    static bool skippable(const pugi::xml_node& c) { return layout(c); }

public:
    // Fills a local vector first, so out changes only once the whole array has been read.
    bool array(const pugi::xml_node& node, int depth, Value& out) {
        ValueVector items;
        if (!array(node, depth, items)) return false;
        out = Value(std::move(items));
        return true;
    }

    bool dict(const pugi::xml_node& node, int depth, Value& out) {
        ValueMap map;
        if (!dict(node, depth, map)) return false;
        out = Value(std::move(map));
        return true;
    }

    // Works on the bare container, which lets readRoot fill its result without a Value around it.
    bool array(const pugi::xml_node& node, int depth, ValueVector& items) {
        if (!deeper(depth, node)) return false;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (skippable(c)) continue;
            Value v;
            if (!value(c, depth + 1, v)) return false;
            items.push_back(std::move(v));
        }
        return true;
    }

    bool dict(const pugi::xml_node& node, int depth, ValueMap& map) {
        if (!deeper(depth, node)) return false;
        pugi::xml_node c = node.first_child();
        // Gives n itself or the first sibling after it that is not layout, and a null node once
        // the siblings run out.
        auto next = [](pugi::xml_node n) {
            while (n && skippable(n)) n = n.next_sibling();
            return n;
        };
        // Children are taken in pairs, a key and then its value, with layout permitted between
        // them.
        for (c = next(c); c; c = next(c.next_sibling())) {
            if (c.type() != pugi::node_element || std::strcmp(c.name(), "key") != 0)
                return fail("expected <key> in <dict>", c);
            std::string key;
            if (!leafText(c, key)) return fail("element inside <key>", c);
            pugi::xml_node v = next(c.next_sibling());
            if (!v) return fail("<key> \"" + key.substr(0, 40) + "\" without a value", c);
            Value val;
            if (!value(v, depth + 1, val)) return false;
            // A repeated key replaces the earlier entry, so the last one in the document wins.
            map.insert_or_assign(std::move(key), std::move(val));
            // Steps onto the value, so that the loop moves on to the next key rather than reading
            // the value as one.
            c = v;
        }
        return true;
    }
};

// Finds the single value element inside <plist>; false with `error` set.
bool findRoot(const pugi::xml_document& doc, pugi::xml_node& root, std::string& error) {
    pugi::xml_node plist;
    for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (plist) {
            error = "more than one top-level element";
            return false;
        }
        plist = c;
    }
    if (!plist || std::strcmp(plist.name(), "plist") != 0) {
        error = "no <plist> element";
        return false;
    }
    for (pugi::xml_node c = plist.first_child(); c; c = c.next_sibling()) {
        if (layout(c)) continue;
        // root doubles as the "already found" flag, so callers must pass it in null.
        if (root) {
            error = "more than one value in <plist>";
            return false;
        }
        // Stray text can land here too; readRoot and Reader::value both refuse a root that is not
        // an element.
        root = c;
    }
    if (!root) {
        error = "empty <plist>";
        return false;
    }
    return true;
}

// root is a handle into doc's tree, so doc must outlive every use of it.
bool load(pugi::xml_document& doc, const char* data, std::size_t size, pugi::xml_node& root, std::string& error) {
    if (!data || size == 0) {
        error = "empty";
        return false;
    }
    if (size > kPlistMaxBytes) {
        error = std::to_string(size) + " bytes, over the limit of " + std::to_string(kPlistMaxBytes);
        return false;
    }
    // A string of whitespace alone is its sole child and keeps its text
    // ("<string> </string>" is " "); whitespace between elements is dropped.
    pugi::xml_parse_result res =
        doc.load_buffer(data, size, pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_auto);
    if (!res) {
        error = std::string("not XML (") + res.description() + " at offset " + std::to_string(res.offset) + ")";
        return false;
    }
    return findRoot(doc, root, error);
}

// Parses a document whose root must be a <array> (Container = ValueVector)
// or a <dict> (ValueMap); logs one line on any failure.
template <class Container>
Container readRoot(const char* data, std::size_t size, const std::string& name) {
    constexpr bool wantArray = std::is_same_v<Container, ValueVector>;
    pugi::xml_document doc;
    pugi::xml_node root;
    std::string error;
    Container out;
    if (!load(doc, data, size, root, error)) {
        ENGINE_LOGW(kTag, "property list \"%s\" unreadable: %s", name.c_str(), error.c_str());
        return out;
    }
    if (root.type() != pugi::node_element || std::strcmp(root.name(), wantArray ? "array" : "dict") != 0) {
        ENGINE_LOGW(kTag, "property list \"%s\": root is not %s", name.c_str(),
                    wantArray ? "an array" : "a dictionary");
        return out;
    }
    Reader reader;
    bool ok = false;
    // Only one of the two calls compiles for a given Container, so the choice has to be made at
    // compile time.
    if constexpr (wantArray)
        ok = reader.array(root, 0, out);
    else
        ok = reader.dict(root, 0, out);
    if (!ok) {
        ENGINE_LOGW(kTag, "property list \"%s\" unreadable: %s", name.c_str(), reader.error.c_str());
        // out may hold the entries read before the failure, hence a new, empty container.
        return Container();
    }
    return out;
}

template <class Container>
Container readFileRoot(const std::string& path) {
    std::string full = FileUtils::instance().locate(path);
    if (full.empty()) {
        ENGINE_LOGW(kTag, "property list \"%s\" not found", path.c_str());
        return {};
    }
    std::string bytes;
    std::uint64_t size = 0;
    switch (FileUtils::readFileAtMost(full, kPlistMaxBytes, bytes, &size)) {
    // A file of zero bytes that reads as Ok is turned down by load as "empty", and readRoot logs
    // it.
    case FileUtils::Read::Ok: return readRoot<Container>(bytes.data(), bytes.size(), path);
    case FileUtils::Read::TooLarge:
        ENGINE_LOGW(kTag, "property list \"%s\" unreadable: %llu bytes, over the limit of %zu", path.c_str(),
                    (unsigned long long)size, kPlistMaxBytes);
        return {};
    default:
        ENGINE_LOGW(kTag, "property list \"%s\" cannot be read", path.c_str());
        return {};
    }
}

}  // namespace

// Takes any value as the root, even a lone string or integer, unlike the functions below that
// insist on one container kind.
bool parsePlist(const char* data, std::size_t size, Value& out, std::string& error) {
    out = Value();
    error.clear();
    pugi::xml_document doc;
    pugi::xml_node root;
    if (!load(doc, data, size, root, error)) return false;
    Reader reader;
    if (!reader.value(root, 0, out)) {
        error = reader.error;
        out = Value();
        return false;
    }
    return true;
}

ValueVector readPlistArray(const std::string& relativeOrFullPath) {
    return readFileRoot<ValueVector>(relativeOrFullPath);
}

ValueMap readPlistMap(const std::string& relativeOrFullPath) {
    return readFileRoot<ValueMap>(relativeOrFullPath);
}

ValueVector parsePlistArray(const char* data, std::size_t size, const std::string& nameForLog) {
    return readRoot<ValueVector>(data, size, nameForLog);
}

ValueMap parsePlistMap(const char* data, std::size_t size, const std::string& nameForLog) {
    return readRoot<ValueMap>(data, size, nameForLog);
}

}  // namespace engine
