/*
 * Loads, edits and writes feature-flag property lists through libplist. PlistFile::load checks the
 * file's size and bytes, then keeps a dictionary root; the root is an empty dictionary when the
 * file is absent, and load records whether the file was binary. save re-encodes the tree in that
 * format and replaces the file through a temporary file and a rename. The free functions convert
 * text to and from plist values by ValueType, look up a feature's dictionary, and flatten a tree
 * into "path:value" lines for display.
 */
#include "tool/FeatureFlags.h"

#include "fw/PropertyListCheck.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace wakegate {

namespace fs = std::filesystem;

namespace {

// Feature-flag lists are a few hundred bytes; anything near this is not one.
constexpr std::uintmax_t kMaxFileSize = 4 * 1024 * 1024;

std::string systemError(int code)
{
    return std::strerror(code);
}

// One line per message: a value's own line breaks are shown escaped.
std::string oneLine(std::string text)
{
    std::string out;
    out.reserve(text.size());
    // Only LF and CR are escaped; other control characters pass through, so "a\nb" becomes the
    // four characters a, backslash, n, b.
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string formatReal(double value)
{
    char buffer[64];
    // to_chars without a format writes the shortest text that reads back to the same double, so
    // 0.1 prints as "0.1"; the error branch returns "nan".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc())
        return "nan";
    return std::string(buffer, end);
}

// Recurses depth first: dictionary keys are joined with "." and array indices go in brackets.
// Leaves are printed by formatValue, so {"A":{"on":true},"L":[]} yields "A.on:true" and "L:[]".
void dumpInto(plist_t node, const std::string& path, std::vector<std::string>& lines)
{
    switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        bool empty = true;
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            // A null item marks the end of the iteration; the key is still freed in case one was
            // set.
            if (!item) {
                free(key);
                break;
            }
            empty = false;
            dumpInto(item, path.empty() ? oneLine(key) : path + "." + oneLine(key), lines);
            free(key);
        }
        free(it);
        // An empty nested dictionary shows as "path:{}", but an empty root adds no line because
        // its path is empty.
        if (empty && !path.empty())
            lines.push_back(path + ":{}");
        break;
    }
    case PLIST_ARRAY: {
        const uint32_t count = plist_array_get_size(node);
        if (count == 0)
            lines.push_back(path + ":[]");
        for (uint32_t i = 0; i < count; ++i)
            dumpInto(plist_array_get_item(node, i), path + "[" + std::to_string(i) + "]", lines);
        break;
    }
    default:
        lines.push_back(path + ":" + formatValue(node));
    }
}

}

// The root starts as an empty dictionary, so root() has a tree even before load is called.
PlistFile::PlistFile(fs::path path, std::string shownPath)
    : path_(std::move(path)), shownPath_(std::move(shownPath)), root_(plist_new_dict())
{
}

void PlistFile::load()
{
    std::error_code ec;
    const auto status = fs::status(path_, ec);
    // A missing file is not an error: it loads as an empty list with exists_ false. Any other
    // status error throws.
    if (ec || status.type() == fs::file_type::not_found) {
        if (ec && ec != std::errc::no_such_file_or_directory)
            throw ToolError("Unable to read " + shownPath_ + ": " + ec.message() + ".");
        exists_ = false;
        root_.reset(plist_new_dict());
        return;
    }
    if (status.type() != fs::file_type::regular)
        throw ToolError(shownPath_ + " is not a file.");
    if (fs::file_size(path_, ec) > kMaxFileSize)
        throw ToolError(shownPath_ + " is too large to be a feature-flag list; it was left unchanged.");

    std::ifstream in(path_, std::ios::binary);
    if (!in)
        throw ToolError("Unable to read " + shownPath_ + ": " + systemError(errno) + ".");
    // Reads the whole file into memory; bad() reports a read failure, while reaching the end of
    // the file is expected.
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw ToolError("Unable to read " + shownPath_ + ".");

    // The byte check runs before parsing, and any problem it reports aborts the load with the file
    // on disk untouched.
    if (const fw::PlistBytesProblem problem = fw::checkPlistBytes(data.data(), data.size());
        problem != fw::PlistBytesProblem::None)
        throw ToolError(shownPath_ + " " + fw::describePlistBytesProblem(problem) + "; it was left unchanged.");
    plist_t parsed = nullptr;
    // Empty data is never parsed, so parsed stays null and the file is reported as invalid.
    if (!data.empty())
        plist_from_memory(data.data(), static_cast<uint32_t>(data.size()), &parsed);
    if (!parsed)
        throw ToolError(shownPath_ + " is not a valid property list; it was left unchanged.");
    if (plist_get_node_type(parsed) != PLIST_DICT) {
        // root_ has not taken ownership yet, so the rejected tree is freed here before the throw.
        plist_free(parsed);
        throw ToolError(shownPath_ + " does not hold a dictionary; it was left unchanged.");
    }
    // The encoding is recorded so that save writes the same format back.
    binary_ = plist_is_binary(data.data(), static_cast<uint32_t>(data.size()));
    root_.reset(parsed);
    exists_ = true;
}

void PlistFile::save() const
{
    std::error_code ec;
    fs::create_directories(path_.parent_path(), ec);
    if (ec)
        throw ToolError("Unable to create the folder of " + shownPath_ + ": " + ec.message() + ".");

    char* bytes = nullptr;
    uint32_t length = 0;
    // binary_ picks the encoding, and the matching free function must be used below.
    if (binary_)
        plist_to_bin(root_.get(), &bytes, &length);
    else
        plist_to_xml(root_.get(), &bytes, &length);
    if (!bytes)
        throw ToolError("Unable to encode " + shownPath_ + ".");
    // The bytes are copied before the library buffer is freed.
    const std::string data(bytes, length);
    if (binary_)
        plist_to_bin_free(bytes);
    else
        plist_to_xml_free(bytes);

    // The temporary file sits beside the target, so the rename below stays on one filesystem and
    // replaces the file in one step.
    std::string temp = path_.string() + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        throw ToolError("Unable to write " + shownPath_ + ": " + systemError(errno) + ".");
    struct stat existing {};
    // The existing file's permission bits are kept; a new file gets 0644.
    const mode_t mode = ::stat(path_.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    bool ok = fchmod(fd, mode) == 0;
    // Loops over partial writes and retries on EINTR; a zero-byte write counts as a failure.
    for (std::size_t done = 0; ok && done < data.size();) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    // fsync runs before the rename, so the new name never points at unflushed data.
    ok = ok && fsync(fd) == 0;
    int error = ok ? 0 : errno;
    // A close error is recorded only when no earlier step failed, so the first errno is the one
    // reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(temp.c_str(), path_.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    // On failure the temporary file is removed and the original stays as it was.
    if (!ok) {
        ::unlink(temp.c_str());
        throw ToolError("Unable to write " + shownPath_ + ": " + systemError(error) + ".");
    }
}

// fs::remove returns without error when the file does not exist, so removing an absent list
// succeeds.
void PlistFile::remove() const
{
    std::error_code ec;
    fs::remove(path_, ec);
    if (ec)
        throw ToolError("Unable to remove " + shownPath_ + ": " + ec.message() + ".");
}

std::string formatValue(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN:
        return plist_bool_val_is_true(node) ? "true" : "false";
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // Integers are printed as signed, so a value stored from "-1" by parseValue prints as -1
        // rather than 18446744073709551615.
        return std::to_string(static_cast<int64_t>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return formatReal(value);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return oneLine(std::string(text ? text : "", length));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        plist_get_data_ptr(node, &length);
        // Data and dates print only their size or seconds, never their content.
        return "<" + std::to_string(length) + " bytes>";
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return "<date " + std::to_string(sec) + ">";
    }
    case PLIST_DICT:
        return "{...}";
    case PLIST_ARRAY:
        return "[...]";
    default:
        return "<?>";
    }
}

// Only these exact lowercase names match; anything else gives nullopt.
std::optional<ValueType> valueTypeNamed(const std::string& name)
{
    if (name == "bool")
        return ValueType::Bool;
    if (name == "integer")
        return ValueType::Integer;
    if (name == "real")
        return ValueType::Real;
    if (name == "string")
        return ValueType::String;
    return std::nullopt;
}

// Containers, data, dates and other node types have no ValueType and give nullopt.
std::optional<ValueType> valueTypeOf(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN:
        return ValueType::Bool;
    case PLIST_UINT:
        return ValueType::Integer;
    case PLIST_REAL:
        return ValueType::Real;
    case PLIST_STRING:
        return ValueType::String;
    default:
        return std::nullopt;
    }
}

// The caller owns the returned node, and any text that fails the type's syntax throws.
plist_t parseValue(const std::string& text, ValueType type)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    switch (type) {
    case ValueType::Bool:
        if (text == "true")
            return plist_new_bool(1);
        if (text == "false")
            return plist_new_bool(0);
        throw ToolError("\"" + oneLine(text) + "\" is not a bool value (use true or false).");
    case ValueType::Integer: {
        int64_t value = 0;
        // from_chars rejects a leading "+" or whitespace. The end != last check rejects trailing
        // text such as "12a", and a value past int64 range gives result_out_of_range.
        auto [end, ec] = std::from_chars(first, last, value);
        if (text.empty() || ec != std::errc() || end != last)
            throw ToolError("\"" + oneLine(text) + "\" is not an integer value.");
        // A negative integer is stored as its two's-complement bit pattern in the unsigned node.
        return plist_new_uint(static_cast<uint64_t>(value));
    }
    case ValueType::Real: {
        double value = 0;
        auto [end, ec] = std::from_chars(first, last, value);
        if (text.empty() || ec != std::errc() || end != last)
            throw ToolError("\"" + oneLine(text) + "\" is not a real value.");
        return plist_new_real(value);
    }
    case ValueType::String:
        if (text.find_first_of("\r\n") != std::string::npos)
            throw ToolError("A string value must be one line.");
        return plist_new_string(text.c_str());
    }
    // Reached only for a ValueType value outside the four handled cases.
    throw ToolError("Unknown value type.");
}

// Returns null when the feature is absent. A present non-dictionary entry throws, and a returned
// node belongs to the file's tree.
plist_t featureOf(const PlistFile& file, const std::string& feature)
{
    plist_t node = plist_dict_get_item(file.root(), feature.c_str());
    if (node && plist_get_node_type(node) != PLIST_DICT)
        throw ToolError("The feature " + feature + " in " + file.shownPath() + " is not a dictionary; it was left unchanged.");
    return node;
}

// An empty root dictionary gives an empty vector.
std::vector<std::string> dump(plist_t node)
{
    std::vector<std::string> lines;
    dumpInto(node, "", lines);
    return lines;
}

}
