#pragma once
// The power daemon's feature-flag property lists of one domain, as they lie inside a root
// folder: the system's declarations and the local overrides. Every failure is a ToolError
// whose message is one line meant for the person who ran the tool.
#include <plist/plist.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace wakegate {

struct ToolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A property list file whose top level is a dictionary. An absent file reads as an empty
// dictionary; a file that cannot be parsed is reported and never rewritten.
class PlistFile {
public:
    // `shownPath` is how messages name the file (its path inside the root).
    PlistFile(std::filesystem::path path, std::string shownPath);

    void load();
    // Writes through a temporary file beside the target and a rename, so a reader sees the
    // old or the new list, never half of one. Keeps the binary form when the file had it.
    void save() const;
    void remove() const;

    bool exists() const { return exists_; }
    plist_t root() const { return root_.get(); }
    const std::filesystem::path& path() const { return path_; }
    const std::string& shownPath() const { return shownPath_; }

private:
    struct Free {
        void operator()(plist_t p) const { plist_free(p); }
    };
    std::filesystem::path path_;
    std::string shownPath_;
    std::unique_ptr<void, Free> root_;
    bool exists_ = false;
    bool binary_ = false;
};

enum class ValueType { Bool, Integer, Real, String };

// The value of one property as the tool prints it ("true", "42", "0.5", text).
std::string formatValue(plist_t node);
// A new node for `text` read as `type`; throws for a text the type cannot hold.
plist_t parseValue(const std::string& text, ValueType type);
std::optional<ValueType> valueTypeNamed(const std::string& name);
std::optional<ValueType> valueTypeOf(plist_t node);

// The dictionary of `feature` in a domain list, or nullptr when the list lacks it.
// Throws when the entry is there but is not a dictionary.
plist_t featureOf(const PlistFile& file, const std::string& feature);

// Every leaf of a list as "path:value" lines (dictionary keys joined with ".", array
// items as "[n]").
std::vector<std::string> dump(plist_t node);

}
