// Wakegate: reads and writes the Smart Power Nap feature flag of the power daemon.
//
// The flag is the property "Enabled" of the feature "SmartPowerNap" in the domain "powerd".
// The system declares its default in /System/Library/FeatureFlags/Domain/powerd.plist and a
// local override lives in /Library/Preferences/FeatureFlags/Domain/powerd.plist; both are
// dictionaries of features, each a dictionary of properties. An override wins over the
// declaration, and a feature that neither list declares is off.
//
// Both paths are taken inside a root folder (a simulated Mac's file system), never from this
// machine's own root. Every message is one line on standard output; the exit code is 0 when
// the verb did its work and 1 otherwise.
#include "tool/FeatureFlags.h"
#include "tool/WakegateInfo.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace wakegate {
namespace {

namespace fs = std::filesystem;

// The folder constants are absolute, so FlagTool joins them under the root with relative_path();
// joining an absolute path with / would replace the root instead of extending it.
constexpr const char* kSystemFolder = "/System/Library/FeatureFlags/Domain";
constexpr const char* kOverrideFolder = "/Library/Preferences/FeatureFlags/Domain";
constexpr const char* kDomainFile = "powerd.plist";
constexpr const char* kFeature = "SmartPowerNap";
constexpr const char* kEnabled = "Enabled";

// Every message goes to standard output. Debug lines appear only with -debug, each prefixed
// "debug: ", so a caller reading NAME:VALUE lines can skip them.
class Output {
public:
    explicit Output(bool debug) : debug_(debug) {}
    void line(const std::string& text) { std::cout << text << '\n'; }
    void debug(const std::string& text)
    {
        if (debug_)
            std::cout << "debug: " << text << '\n';
    }

private:
    bool debug_;
};

struct Arguments {
    bool debug = false;
    std::optional<std::string> root;
    std::vector<std::string> words; // the verb and its operands
};

// Parses the embedded info list on each call and returns the string stored under `key`. It returns
// an empty string when the list does not parse, lacks the key or holds another type there.
std::string infoValue(const char* key)
{
    plist_t info = nullptr;
    plist_from_xml(kInfoPlist, sizeof kInfoPlist - 1, &info);
    std::string value;
    if (info) {
        if (plist_t node = plist_dict_get_item(info, key); node && plist_get_node_type(node) == PLIST_STRING)
            value = plist_get_string_ptr(node, nullptr);
        plist_free(info);
    }
    return value;
}

void printUsage(Output& out)
{
    out.line("Wakegate " + infoValue("CFBundleShortVersionString") + " (" + infoValue("CFBundleVersion")
             + "): reads and writes the Smart Power Nap feature flag.");
    out.line(infoValue("NSHumanReadableCopyright"));
    out.line("usage: Wakegate [-debug] [-root DIR] get NAME");
    out.line("       Wakegate [-debug] [-root DIR] set NAME VALUE [bool|integer|real|string]");
    out.line("       Wakegate [-debug] [-root DIR] reset [NAME]");
    out.line("       Wakegate [-debug] [-root DIR] spit");
    out.line("get prints NAME:VALUE, the override's value when there is one, else the system's; "
             "Enabled reads false when neither list declares it.");
    out.line("set writes NAME into the override, with the type given, else the type of its current "
             "value, else string (bool for Enabled); it prints NAME:VALUE.");
    out.line("reset removes NAME (without NAME, the whole feature) from the override and prints the "
             "value now in force.");
    out.line("spit prints every entry of both lists as PATH:VALUE, each list after a line naming it.");
    out.line("The flag is the property Enabled of the feature SmartPowerNap in "
             + std::string(kSystemFolder) + "/" + kDomainFile + " (declared) and "
             + kOverrideFolder + "/" + kDomainFile + " (override).");
    out.line("Both lie inside the root: -root DIR, else $NOCTURO_SIM_ROOT/fs. "
             "-debug adds lines beginning \"debug: \".");
    out.line("Exit code 0 on success, 1 on any error.");
}

// Options may stand anywhere among the words; -root takes the next word, and a repeated -root
// keeps the last. Everything else is the verb or its operands, whose count is checked per verb:
// "set Enabled true bool" passes with 3 operands, "reset a b" fails with 2, and an unknown verb
// always fails. A null result makes run print the usage.
std::optional<Arguments> parseArguments(int argc, char** argv)
{
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "-debug") {
            args.debug = true;
        } else if (word == "-root") {
            if (i + 1 >= argc)
                return std::nullopt;
            args.root = argv[++i];
        } else {
            args.words.push_back(word);
        }
    }
    if (args.words.empty())
        return std::nullopt;
    const std::string& verb = args.words.front();
    const std::size_t operands = args.words.size() - 1;
    const bool valid = (verb == "get" && operands == 1) || (verb == "set" && (operands == 2 || operands == 3))
        || (verb == "reset" && operands <= 1) || (verb == "spit" && operands == 0);
    if (!valid)
        return std::nullopt;
    return args;
}

// -root wins over the environment variable. With the variable, its folder must exist and the root
// is its "fs" subfolder. The root is then made absolute and resolved through symlinks and "..",
// and a result equal to its own root path is refused: "-root /tmp/.." resolves to "/" and throws.
fs::path resolveRoot(const Arguments& args, Output& out)
{
    fs::path root;
    fs::path mustExist;
    if (args.root) {
        root = *args.root;
        mustExist = root;
    } else if (const char* sim = std::getenv("NOCTURO_SIM_ROOT"); sim && *sim) {
        mustExist = sim;
        root = mustExist / "fs";
    } else {
        throw ToolError("No root folder: pass -root DIR or set NOCTURO_SIM_ROOT; "
                        "Wakegate never touches this machine's own /System or /Library.");
    }
    if (root.empty())
        throw ToolError("The root folder is empty.");
    std::error_code ec;
    if (!fs::is_directory(mustExist, ec))
        throw ToolError("The root folder " + mustExist.string() + " does not exist.");
    root = fs::weakly_canonical(fs::absolute(root), ec);
    if (ec || root == root.root_path())
        throw ToolError("Refusing to use " + root.string() + " as the root folder.");
    out.debug("root " + root.string());
    return root;
}

// A colon would break the NAME:VALUE lines that readers split at the first colon. Control bytes
// below 0x20 and DEL are refused too; bytes above 0x7f pass, so UTF-8 names are allowed.
void checkName(const std::string& name)
{
    bool valid = !name.empty();
    for (unsigned char c : name)
        valid = valid && c != ':' && c >= 0x20 && c != 0x7f;
    if (!valid)
        throw ToolError("Invalid property name \"" + name + "\".");
}

// The constructor loads both lists once. Every verb then works on these in-memory copies, and only
// set and reset write the override file.
class FlagTool {
public:
    FlagTool(const fs::path& root, Output& out)
        : out_(out),
          system_(root / fs::path(kSystemFolder).relative_path() / kDomainFile,
                  std::string(kSystemFolder) + "/" + kDomainFile),
          override_(root / fs::path(kOverrideFolder).relative_path() / kDomainFile,
                    std::string(kOverrideFolder) + "/" + kDomainFile)
    {
        // Both lists are read before any verb runs, so any load failure ends the run from the
        // constructor before anything is written.
        for (PlistFile* file : {&system_, &override_}) {
            out_.debug("reading " + file->path().string());
            file->load();
            if (!file->exists())
                out_.debug(file->shownPath() + " is absent");
        }
    }

    void get(const std::string& name)
    {
        checkName(name);
        if (!printCurrent(name))
            throw ToolError(name + " is not set.");
    }

    // The type comes from the explicit type name, else from the value currently in force (override
    // first), else Bool for Enabled, else String. Example: the system declares Level as integer 3
    // and no override exists; "set Level 5" finds the integer, parses 5 and writes integer 5 into
    // the override.
    void set(const std::string& name, const std::string& text, const std::optional<std::string>& typeName)
    {
        checkName(name);
        ValueType type = ValueType::String;
        if (typeName) {
            const auto named = valueTypeNamed(*typeName);
            if (!named)
                throw ToolError("Unknown type \"" + *typeName + "\" (use bool, integer, real or string).");
            type = *named;
        } else if (plist_t current = current_(name)) {
            type = valueTypeOf(current).value_or(ValueType::String);
        } else if (name == kEnabled) {
            type = ValueType::Bool;
        }
        // The text is parsed before the override is touched, so a text the type cannot hold throws
        // and leaves the list unchanged.
        plist_t value = parseValue(text, type);
        // featureOf throws when the override's SmartPowerNap entry is not a dictionary, so set
        // never replaces such an entry.
        plist_t feature = featureOf(override_, kFeature);
        if (!feature) {
            // After the new dictionary is inserted into the root, its handle is read back from the
            // root and used for the property.
            plist_dict_set_item(override_.root(), kFeature, plist_new_dict());
            feature = plist_dict_get_item(override_.root(), kFeature);
        }
        plist_dict_set_item(feature, name.c_str(), value);
        override_.save();
        out_.debug("wrote " + override_.path().string());
        out_.line(name + ":" + formatValue(value));
    }

    void reset(const std::optional<std::string>& name)
    {
        if (name)
            checkName(*name);
        // The system's feature is looked up only for its throw, so a malformed declaration is
        // reported before the override changes.
        featureOf(system_, kFeature);
        if (plist_t feature = featureOf(override_, kFeature)) {
            if (name)
                plist_dict_remove_item(feature, name->c_str());
            // Dropping the last property removes the feature, and an override left empty is
            // deleted rather than saved empty. Example: override {SmartPowerNap:{Enabled:true}}
            // and "reset Enabled" delete the file, then print the system's value or Enabled:false.
            if (!name || plist_dict_get_size(feature) == 0)
                plist_dict_remove_item(override_.root(), kFeature);
            if (plist_dict_get_size(override_.root()) == 0) {
                override_.remove();
                out_.debug("removed " + override_.path().string());
            } else {
                override_.save();
                out_.debug("wrote " + override_.path().string());
            }
        } else {
            out_.debug("no override of " + std::string(kFeature));
        }
        // Without NAME, the value reported is Enabled. A name that no list sets prints "not set"
        // here, yet reset still exits 0.
        const std::string shown = name.value_or(kEnabled);
        if (!printCurrent(shown))
            out_.line(shown + " is not set.");
    }

    void spit()
    {
        // An absent list is labelled "(absent)" and dumps as an empty dictionary, so only its
        // header line appears.
        for (const char* label : {"system", "override"}) {
            const PlistFile& file = std::string(label) == "system" ? system_ : override_;
            out_.line(std::string(label) + ":" + file.shownPath() + (file.exists() ? "" : " (absent)"));
            for (const std::string& line : dump(file.root()))
                out_.line(line);
        }
    }

private:
    // Override wins per property, not per feature: a property missing from the override falls
    // through to the system list even when the override has the feature.
    plist_t current_(const std::string& name)
    {
        for (const PlistFile* file : {&override_, &system_}) {
            if (plist_t feature = featureOf(*file, kFeature)) {
                if (plist_t value = plist_dict_get_item(feature, name.c_str())) {
                    out_.debug(name + " comes from " + file->shownPath());
                    return value;
                }
            }
        }
        return nullptr;
    }

    // False when no list sets `name`.
    bool printCurrent(const std::string& name)
    {
        plist_t value = current_(name);
        // Only Enabled has a default. For any other unset name, get throws while reset just prints
        // a line.
        if (!value) {
            if (name != kEnabled)
                return false;
            out_.line(name + ":false");
            return true;
        }
        // A value of any other type (dictionary, array, date) is refused rather than printed.
        if (!valueTypeOf(value))
            throw ToolError(name + " is not a bool, integer, real or string value.");
        out_.line(name + ":" + formatValue(value));
        return true;
    }

    Output& out_;
    PlistFile system_;
    PlistFile override_;
};

// Output is built after parsing so that -debug applies even before the root resolves. The word
// indices below are in range because parseArguments checked each verb's operand count. ToolError
// messages print as they are, other exceptions get a prefix, and both give exit code 1.
int run(int argc, char** argv)
{
    const auto args = parseArguments(argc, argv);
    Output out(args && args->debug);
    if (!args) {
        printUsage(out);
        return 1;
    }
    try {
        FlagTool tool(resolveRoot(*args, out), out);
        const auto& w = args->words;
        if (w[0] == "get")
            tool.get(w[1]);
        else if (w[0] == "set")
            tool.set(w[1], w[2], w.size() > 3 ? std::optional<std::string>(w[3]) : std::nullopt);
        else if (w[0] == "reset")
            tool.reset(w.size() > 1 ? std::optional<std::string>(w[1]) : std::nullopt);
        else
            tool.spit();
    } catch (const ToolError& error) {
        out.line(error.what());
        return 1;
    } catch (const std::exception& error) {
        out.line(std::string("Unexpected failure: ") + error.what());
        return 1;
    }
    return 0;
}

}
}

int main(int argc, char** argv)
{
    const int code = wakegate::run(argc, argv);
    std::cout.flush();
    return code;
}
