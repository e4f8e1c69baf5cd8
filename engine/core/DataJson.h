#pragma once

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/DataFile.h"
#include "engine/core/Errors.h"
#include "engine/core/Format.h"

namespace engine {

namespace detail {

// Builds the document event by event, so that every limit is checked while parsing and every
// fault can name the element it is in: a document nested too deeply is never built, and a number
// beyond a float never becomes an infinity.
template <class Json>
class BoundedJsonBuilder {
public:
    using number_integer_t = typename Json::number_integer_t;
    using number_unsigned_t = typename Json::number_unsigned_t;
    using number_float_t = typename Json::number_float_t;
    using string_t = typename Json::string_t;
    using binary_t = typename Json::binary_t;

    explicit BoundedJsonBuilder(int maxDepth) : _maxDepth(maxDepth) {}

    bool null() { return Put(Json(nullptr)); }
    bool boolean(bool value) { return Put(Json(value)); }
    bool number_integer(number_integer_t value) { return Put(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return Put(Json(value)); }
    bool number_float(number_float_t value, const string_t& text) {
        if (!(std::fabs(static_cast<double>(value)) <= static_cast<double>(FLT_MAX))) {
            return Fault(Format("the number {0} is outside the float range", text));
        }
        return Put(Json(value));
    }
    bool string(string_t& value) { return Put(Json(std::move(value))); }
    bool binary(binary_t&) { return Fault("binary values are not JSON"); }
    bool start_object(std::size_t) { return Open(Json::object(), false); }
    bool key(string_t& name) {
        _frames.back().key = name;
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(Json::array(), true); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& error) {
        if (error.id == 406) {
            // The parser's own overflow report: a number that does not fit even the parser's type.
            std::string what = error.what();
            const size_t open = what.find('\''), close = what.rfind('\'');
            const std::string number = open != std::string::npos && close > open ? what.substr(open + 1, close - open - 1) : "";
            return Fault(Format("the number {0} is outside the float range", number));
        }
        std::string what = error.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." -> "line 1, column 2: ..."
        if (const size_t bracket = what.find("] "); what.rfind("[json.exception.", 0) == 0 && bracket != std::string::npos) {
            what = what.substr(bracket + 2);
        }
        if (what.rfind("parse error at ", 0) == 0) what = what.substr(15);
        return Fault("not valid JSON: " + what);
    }

    Json& Root() { return _root; }
    const std::string& Problem() const { return _problem; }
    const std::string& Element() const { return _element; }

private:
    struct Frame {
        Json* value;
        bool isArray;
        std::size_t count = 0;  // elements of an array so far
        string_t key;           // the current member's name in an object
    };

    // Where the next value goes, as "events[2].value[0]"; "top level" outside every container.
    std::string Where() const {
        std::string where;
        for (const Frame& frame : _frames) {
            if (frame.isArray) {
                where += Format("[{0}]", frame.count);
            } else {
                where += (where.empty() ? "" : ".") + std::string(frame.key);
            }
        }
        return where.empty() ? "top level" : where;
    }

    bool Fault(std::string problem) {
        if (_problem.empty()) {
            _problem = std::move(problem);
            _element = Where();
        }
        return false;
    }

    // Puts a value into the open container; a container counts as an array element only once it
    // closes, so a fault inside it names its own index.
    Json* Place(Json&& value, bool container) {
        if (_frames.empty()) {
            _root = std::move(value);
            return &_root;
        }
        Frame& top = _frames.back();
        if (top.isArray) {
            top.value->push_back(std::move(value));
            if (!container) ++top.count;
            return &top.value->back();
        }
        Json& slot = (*top.value)[top.key];
        slot = std::move(value);
        return &slot;
    }

    bool Put(Json&& value) {
        Place(std::move(value), false);
        return true;
    }

    bool Open(Json&& container, bool isArray) {
        if (static_cast<int>(_frames.size()) >= _maxDepth) {
            return Fault(Format("arrays and objects are nested deeper than {0} levels", _maxDepth));
        }
        Json* placed = Place(std::move(container), true);
        _frames.push_back(Frame{placed, isArray, 0, string_t()});
        return true;
    }

    bool Close() {
        _frames.pop_back();
        if (!_frames.empty() && _frames.back().isArray) ++_frames.back().count;
        return true;
    }

    int _maxDepth;
    Json _root;
    std::vector<Frame> _frames;
    std::string _problem;
    std::string _element;
};

}  // namespace detail

// Parses JSON from outside the program. Every fault becomes a DataError
// "<source>: <element>: <fault>" (for example `ride.json: events[3].t: the number 1e309 is outside
// the float range`): syntax errors, numbers beyond a float, nesting deeper than limits.maxDepth,
// text longer than limits.maxBytes.
template <class Json = nlohmann::json>
Json ParseDataJson(std::string_view text, std::string_view source, const DataLimits& limits = {}) {
    if (text.size() > limits.maxBytes) {
        throw DataError(Format("{0}: top level: the text is larger than {1}", source, ByteSizeText(limits.maxBytes)));
    }
    detail::BoundedJsonBuilder<Json> builder(limits.maxDepth);
    bool ok = false;
    try {
        ok = Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception& e) {
        // The parser reports through the builder; anything thrown past it (memory) still gets the file named.
        throw DataError(Format("{0}: {1}", source, e.what()));
    }
    if (!ok || !builder.Problem().empty()) {
        throw DataError(Format("{0}: {1}: {2}", source, builder.Element(),
                               builder.Problem().empty() ? "not valid JSON" : builder.Problem()));
    }
    return std::move(builder.Root());
}

// Reads a JSON data file: the file is refused unless it is a regular file no larger than
// limits.maxBytes, then parsed as ParseDataJson does. `name` stands for the file in messages,
// `what` says what the file is ("the input definition").
template <class Json = nlohmann::json>
Json LoadDataJson(const std::filesystem::path& file, std::string_view name, std::string_view what,
                  const DataLimits& limits = {}) {
    return ParseDataJson<Json>(ReadDataFile(file, name, what, limits.maxBytes), name, limits);
}

}  // namespace engine
