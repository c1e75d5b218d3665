// lxpack: language packs on the command line.
#include "LxPack.h"
#include "engine/uEngine.h"
#include "engine/uPackCodec.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "runtime/uResUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace lx;

namespace {

// The version printed by --version.
constexpr const char* kVersion = "0.1.0";

// The text --help prints. The exit statuses it lists match main: 2 for TUsageError, and 1 for
// TFailure or any other exception.
const char* kUsage = R"(usage: lxpack [--sep SEP] [--force] COMMAND ARGS...

Reads and edits language packs (.lng). Paths name items from the top of the
pack, joined with '_' (or with SEP, given by --sep, for example '.').
SYSTEM_ENCODING and SYSTEM_LCID change only through the commands encoding and
lcid.

Names with '_': the reader splits every element name of a file at '_' into
levels, so the element <pushButton_2> that lxpreview --save-pack writes for
the object pushButton_2 is the folder pushButton holding the folder 2. With
another SEP, a path element holding '_' is split the same way:
  lxpack --sep . set PACK fMain.pushButton_2.text X
sets fMain.pushButton.2.text, which is fMain_pushButton_2_text, the variable
the form applies to pushButton_2. A new name (rename) never contains '_'.

commands:
  dump FILE                    every item in order: "<level> <path> = <value>"
                               for variables, "<level> <path>/" for folders
  get FILE PATH                print the value of a variable
  set FILE PATH VALUE [--force]
                               set a variable's value, creating the path
  delete FILE PATH             remove an item with everything below it
  rename FILE PATH NEWNAME     rename an item
  move FILE PATH FOLDER        move an item into another folder ("" is the top)
  encoding FILE [ANSI|UTF8|HTML] [--force]
                               show the file's encoding, or convert the file
  lcid FILE [N]                show the language identifier, or set it
                               (N decimal, or hexadecimal as $0419 or 0x419)
  check FILE...                parse each file and report the malformed ones
                               and those with text after a stray end tag
                               (which every command refuses: a save would
                               drop it)
  check --consistency MODEL TARGET...
                               every variable a target shares with the model:
                               placeholders, '&' accelerators, leading and
                               trailing spaces, line breaks, tags, an empty
                               text or one left as the model's; "FILE: PATH: message",
                               exit status 1 when anything is found
  export --format po|xliff12|xliff20|ts --source MODEL TARGET [-o FILE]
                               a bilingual file: one unit per variable of the
                               model, id = its path in the '.' form, review
                               marks of package.ini beside TARGET as the
                               format's "needs work" state
  import FILE TARGET [--force] the translations of FILE (PO, XLIFF or TS, told
                               by its content) into TARGET, and its review marks
  sync [--prune] MODEL TARGET... [--force]
                               adds to each target the variables the model has
                               and it lacks (the model's text, marked for
                               review), lists those only the target has and
                               removes them with --prune
  pseudo MODEL OUT [--expand N] [--accents] [--brackets] [--rtl]
                               a pseudo-translation of MODEL into OUT (UTF8),
                               to find layouts without room before any
                               translator starts: every text N percent longer
                               (default 40; short texts more, as real
                               translations grow), with accented look-alikes
                               of the Latin letters, in brackets that show a
                               cut end, and with --rtl in a right-to-left
                               locale (Arabic, $0401); placeholders,
                               accelerators, tags, entities, line breaks and
                               surrounding spaces stay as they are
  stats FILE...                counts, encoding and language of each file
  new FILE --encoding E --lcid N
                               create an empty pack
  resstrings FILE PROGRAM [--replace] [--force]
                               write the default texts of the resource
                               strings compiled into PROGRAM (the executable,
                               or its PROGRAM.drc beside it) into the base
                               pack as resourcestring_<identifier>: adds the
                               missing ones; a text that differs is kept and
                               listed unless --replace; identifiers the
                               program no longer has are listed, not deleted

Texts an encoding cannot hold: HTML writes every character the ANSI code
page lacks as a numeric reference (&#246;) and keeps a literal "&lt;" or
"&gt;" (its '&' written as &#38;). ANSI writes '?' for what the code page
lacks, and ANSI and UTF8 read a literal "&lt;" back as '<'. set, encoding
and resstrings refuse such texts with exit status 1, naming each variable,
unless --force is given (then they are written as the encoding makes them).

options:
  --sep SEP                    path separator, one character (default _)
  --force                      write texts the encoding changes (set,
                               encoding, resstrings)
  --help                       show this text
  --version                    show the version

exit status: 0 success, 1 failure, 2 usage error
)";

} // namespace

// Shared with the commands in the other files of lxpack (LxPack.h).
namespace lxpack {

// Formats an exception as one message line. A parse error gets its byte offset, as "pack.lng:
// <what> (at byte 120)". A platform file error is passed through as is, because its text already
// names the file. Anything else is prefixed with the file name.
std::string Describe(const std::string& file, const std::exception& e) {
    if (const auto* p = dynamic_cast<const EXMLParseError*>(&e))
        return file + ": " + p->what() + " (at byte " + std::to_string(p->Offset()) + ")";
    const std::string what = e.what();
    if (dynamic_cast<const platform::EFileError*>(&e))
        return what; // already names the file
    return file + ": " + what;
}

// Every failure becomes a TFailure naming the file: a missing file, an exception from the reader,
// or text left unread after a stray end tag. The caller gets sole ownership of the parsed pack.
std::unique_ptr<TXMLTreeItem> Load(const std::string& file, char sep) {
    if (!platform::FileExists(file))
        throw TFailure{file + ": no such file"};
    auto pack = std::make_unique<TXMLTreeItem>();
    try {
        pack->OpenFromFile(file);
    } catch (const std::exception& e) {
        throw TFailure{Describe(file, e)};
    }
    // The reader stops at a stray end tag at the top level; a command would
    // show a part of the pack, or save it without what follows.
    if (const std::size_t at = pack->GetIgnoredTailOffset(); at != TXMLTreeItem::npos)
        throw TFailure{file + ": stray end tag at byte " + std::to_string(at) +
                       ", the text after it is not read"};
    // The separator is set only after reading. Later path lookups and AddPath's splitting use it.
    pack->SetTreeSeparator(sep);
    return pack;
}

// Any exception from writing becomes a TFailure with Describe's text, so main reports it with
// status 1.
void Save(TXMLTreeItem& pack, const std::string& file) {
    try {
        pack.SaveToFile(file);
    } catch (const std::exception& e) {
        throw TFailure{Describe(file, e)};
    }
}

// An empty path is refused whatever GetItem_F returns for it, so no command reaches the pack
// itself through Find. A missing item gives "FILE: no item PATH".
TXMLTreeItem* Find(TXMLTreeItem& pack, const std::string& file, const std::string& path) {
    auto* item = static_cast<TXMLTreeItem*>(pack.GetItem_F(path));
    if (!item || path.empty())
        throw TFailure{file + ": no item " + path};
    return item;
}

// A leaf below the root whose text is not empty. A leaf with empty text does not count, so AddPath
// and move may give it children and turn it into a folder. The root never counts, even when empty.
bool IsVariableWithValue(const TTree* node) {
    return node->GetParent() && node->GetCount() == 0 &&
           !static_cast<const TXMLTreeItem*>(node)->GetText().empty();
}

// A name the file can hold and give back: the writer puts names between '<' and
// '>' unescaped, a name starting with '/' would read as an end tag, and the reader
// splits every name at '_' whatever separator the command line uses.
void CheckNewName(const TTree& parent, const std::string& file, const std::string& name) {
    if (!parent.IsValidName(name) || name.find('_') != std::string::npos || name[0] == '/')
        throw TFailure{file + ": " + sMistakenItemName};
}

// The item at `path`, created with the folders above it when missing. Refuses a
// path through a variable that has a value: the variable would become a folder
// and its value would be lost on writing.
TXMLTreeItem* AddPath(TXMLTreeItem& pack, const std::string& file, const std::string& path) {
    // Example: "a_b_c" on a pack holding only an empty-text a descends into a, creates b, then
    // creates c and returns it. If a had the text "X", the walk throws "a is a variable, not a
    // folder".
    const char sep = pack.GetTreeSeparator();
    TTree* node = &pack;
    for (const std::string& name : TTree::SplitPath(path, sep)) {
        // The test runs on each node that is about to get a child, but not on the item finally
        // returned. An existing variable at the full path is handed back as it is.
        if (IsVariableWithValue(node))
            throw TFailure{file + ": " + node->GetFullName() + " is a variable, not a folder"};
        TTree* child = node->FindChild(name);
        if (!child) {
            CheckNewName(*node, file, name);
            // A new name is added only after CheckNewName accepts it. Existing names along the
            // path are used as found, without that check.
            child = node->AddItem(name);
        }
        node = child;
    }
    return static_cast<TXMLTreeItem*>(node);
}

// SYSTEM/ENCODING and SYSTEM/LCID describe the file itself. The writer encodes
// values by the pack's encoding, not by the text of that item, so editing them
// as variables would leave a file that reads back garbled; only the commands
// 'encoding' and 'lcid' change them. `whole` also protects the SYSTEM folder
// (delete, rename, move).
void RefuseReserved(TXMLTreeItem& pack, const std::string& file, const TTree* item, bool whole) {
    // Without a SYSTEM folder nothing is reserved. Matching is by pointer, so only those exact
    // items are refused, and a same-named item elsewhere passes.
    const TTree* system = pack.FindChild("SYSTEM");
    if (!system)
        return;
    std::string use;
    if (item == system->FindChild("ENCODING"))
        use = "'lxpack encoding'";
    else if (item == system->FindChild("LCID"))
        use = "'lxpack lcid'";
    else if (whole && item == system)
        use = "'lxpack encoding' and 'lxpack lcid'";
    if (!use.empty())
        throw TFailure{file + ": " + item->GetFullName() + " is reserved (use " + use + ")"};
}

// Escaping works on the UTF-8 bytes. Bytes at or above 0x80 pass through, so multi-byte characters
// stay whole. A tab prints as the two characters \t, and a backslash is doubled so an escape and a
// literal backslash cannot be confused.
std::string Escaped(const std::u16string& text) {
    const std::string utf8 = platform::Utf16ToUtf8(text);
    std::string r;
    r.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
        case '\r':
            r += "\\r";
            break;
        case '\n':
            r += "\\n";
            break;
        case '\t':
            r += "\\t";
            break;
        case '\\':
            r += "\\\\";
            break;
        default:
            // The cast to unsigned char keeps bytes of multi-byte characters, which are negative
            // as plain char, from passing this test. Only bytes 0x00 to 0x1F are escaped; DEL and
            // non-ASCII are kept.
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                // For example, the escape byte 0x1B prints as \x1B.
                std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(c));
                r += buf;
            } else {
                r += c;
            }
        }
    }
    return r;
}

// "$0419", "0x419" and "1049" all give 1049. "0x" alone is too short for the prefix test and fails
// as decimal at 'x'. "$" leaves no digits. Zero and values above 0xFFFF are refused as usage
// errors.
unsigned ParseLcid(const std::string& s) {
    std::string digits = s;
    int base = 10;
    if (!s.empty() && s[0] == '$') {
        digits = s.substr(1);
        base = 16;
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        digits = s.substr(2);
        base = 16;
    }
    char* end = nullptr;
    const unsigned long v = digits.empty() ? 0 : std::strtoul(digits.c_str(), &end, base);
    if (digits.empty() || *end != '\0' || v == 0 || v > 0xFFFF)
        throw TUsageError{"not a language identifier: " + s};
    return static_cast<unsigned>(v);
}

// An unknown name is a usage error (status 2), not a failure.
TPackEncoding ParseEncoding(const std::string& s) {
    TPackEncoding e;
    if (!EncodingFromName(s, e))
        throw TUsageError{"unknown encoding '" + s + "' (ANSI, UTF8 or HTML)"};
    return e;
}

// The counts include the command name at args[0]. For example, "get FILE PATH" needs exactly 3.
// The message names args[0], so args must not be empty.
void Need(const std::vector<std::string>& args, std::size_t min, std::size_t max) {
    if (args.size() < min || args.size() > max)
        throw TUsageError{"wrong number of arguments for '" + args[0] + "'"};
}

// A path as the reader files its items: with a separator other than '_', each
// element is split at '_' as well (an element "pushButton_2" names the items
// pushButton and 2, which is what the file's <pushButton_2> reads as).
std::string SplitAtUnderscore(std::string path, char sep) {
    // With '.', "fMain.pushButton_2.text" becomes "fMain.pushButton.2.text". With '_' the path
    // already splits at every '_' and is returned as is.
    if (sep != '_')
        std::replace(path.begin(), path.end(), '_', sep);
    return path;
}

// Why `text` would not read back unchanged from a pack in `e`; empty when it would.
std::string Loss(const std::u16string& text, TPackEncoding e) {
    // IsStorable decides. The other calls only word the reason, for example "\"&lt;\" would read
    // back as \"<\"" for a text holding "&lt;" in an ANSI pack. Lost characters and escapes are
    // joined with ", ".
    if (IsStorable(text, e))
        return {};
    std::string r;
    const std::u16string lost = UnstorableChars(text, e);
    if (!lost.empty())
        r = "\"" + platform::Utf16ToUtf8(lost) + "\" cannot be stored";
    if (HasUnstorableEscapes(text, e)) {
        const bool lt = text.find(u"&lt;") != std::u16string::npos;
        const bool gt = text.find(u"&gt;") != std::u16string::npos;
        if (!r.empty())
            r += ", ";
        r += lt && gt ? "\"&lt;\" and \"&gt;\" would read back as \"<\" and \">\""
             : lt     ? "\"&lt;\" would read back as \"<\""
                      : "\"&gt;\" would read back as \">\"";
    }
    // This fallback covers a text IsStorable refuses but neither specific check explains.
    return r.empty() ? "the text would change" : r;
}

// Refuses, naming each variable, to write texts that `e` would change, unless
// the user forces it.
void RefuseLosses(const std::string& file, TPackEncoding e,
                  const std::vector<const TXMLTreeItem*>& items, bool force) {
    // --force skips the check entirely, so nothing is listed.
    if (force)
        return;
    std::string list;
    for (const TXMLTreeItem* item : items)
        if (item->GetCount() == 0) {
            // Only leaves are checked. CmdEncoding passes every item, folders included, and the
            // folders are skipped here.
            const std::string why = Loss(item->GetText(), e);
            if (!why.empty())
                list += "\n  " + item->GetFullName() + ": " + why;
        }
    if (!list.empty())
        throw TFailure{file + ": " + EncodingName(e) +
                       " cannot store these texts (--force writes them anyway):" + list};
}

} // namespace lxpack

namespace {

using namespace lxpack;

// The whole listing is built in memory and written once. Folders end in "/"; leaves show their
// text through Escaped, so a multi-line value stays on one line.
int CmdDump(const std::vector<std::string>& a, char sep) {
    Need(a, 2, 2);
    auto pack = Load(a[1], sep);
    std::string out;
    pack->ForEach([&out](TTree* n) {
        auto* item = static_cast<TXMLTreeItem*>(n);
        out += std::to_string(item->GetLevel());
        out += ' ';
        out += item->GetFullName();
        if (item->GetCount() > 0) {
            out += "/\n";
        } else {
            out += " = ";
            out += Escaped(item->GetText());
            out += '\n';
        }
    });
    // fwrite writes the bytes as they are, with no format parsing, so a '%' in a text prints
    // unchanged.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

// The value is printed unescaped, in UTF-8, followed by one newline. A folder at the path is
// refused.
int CmdGet(const std::vector<std::string>& a, char sep) {
    Need(a, 3, 3);
    auto pack = Load(a[1], sep);
    const TXMLTreeItem* item = Find(*pack, a[1], a[2]);
    if (item->GetCount() > 0)
        throw TFailure{a[1] + ": " + a[2] + " is a folder"};
    const std::string v = platform::Utf16ToUtf8(item->GetText());
    std::fwrite(v.data(), 1, v.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}

// The path is created before the reserved and folder checks, and the text is set before
// RefuseLosses sees it. Only the final Save writes, so any refusal leaves the file unchanged.
int CmdSet(const std::vector<std::string>& a, char sep, bool force) {
    Need(a, 4, 4);
    auto pack = Load(a[1], sep);
    if (a[2].empty())
        throw TUsageError{"empty path"};
    auto* item = AddPath(*pack, a[1], a[2]);
    RefuseReserved(*pack, a[1], item, false);
    // Only an existing folder can be here; a path AddPath just created always ends in a fresh
    // leaf.
    if (item->GetCount() > 0)
        throw TFailure{a[1] + ": " + a[2] + " is a folder"};
    item->SetText(platform::Utf8ToUtf16(a[3]));
    RefuseLosses(a[1], pack->GetEncoding(), {item}, force);
    Save(*pack, a[1]);
    return 0;
}

// Deletes the item with its whole subtree. SYSTEM, ENCODING and LCID are refused through
// RefuseReserved with `whole`.
int CmdDelete(const std::vector<std::string>& a, char sep) {
    Need(a, 3, 3);
    auto pack = Load(a[1], sep);
    TTree* item = Find(*pack, a[1], a[2]);
    RefuseReserved(*pack, a[1], item, true);
    TTree* parent = item->GetParent();
    parent->DeleteItem(parent->IndexOfChild(item));
    Save(*pack, a[1]);
    return 0;
}

int CmdRename(const std::vector<std::string>& a, char sep) {
    Need(a, 4, 4);
    auto pack = Load(a[1], sep);
    TTree* item = Find(*pack, a[1], a[2]);
    RefuseReserved(*pack, a[1], item, true);
    // Keeping the same name skips CheckNewName. SetName may still refuse with EBadItemName, which
    // becomes a failure naming the file.
    if (a[3] != item->GetName())
        CheckNewName(*item->GetParent(), a[1], a[3]);
    try {
        item->SetName(a[3]);
    } catch (const EBadItemName& e) {
        throw TFailure{a[1] + ": " + e.what()};
    }
    Save(*pack, a[1]);
    return 0;
}

// An empty FOLDER means the pack's top. A missing folder path is created. A variable with text is
// refused, while an empty variable is accepted and becomes a folder.
int CmdMove(const std::vector<std::string>& a, char sep) {
    Need(a, 4, 4);
    auto pack = Load(a[1], sep);
    TTree* item = Find(*pack, a[1], a[2]);
    RefuseReserved(*pack, a[1], item, true);
    TTree* target = a[3].empty() ? pack.get() : pack->GetItem_F(a[3]);
    if (!target)
        target = AddPath(*pack, a[1], a[3]);
    else if (IsVariableWithValue(target))
        throw TFailure{a[1] + ": " + a[3] + " is a variable, not a folder"};
    // Refuses a target at or below the item, which would detach the item from the tree.
    if (target->IsInSubtreeOf(item))
        throw TFailure{a[1] + ": cannot move " + a[2] + " into itself"};
    // The item is already there: success with no save.
    if (target == item->GetParent())
        return 0;
    // A false result is reported as a name clash in the target folder, and the file is not saved.
    if (!item->MoveTo(target))
        throw TFailure{a[1] + ": " + (a[3].empty() ? std::string("the top") : a[3]) +
                       " already holds an item named " + item->GetName()};
    Save(*pack, a[1]);
    return 0;
}

// With no encoding given, it prints the current one. Naming the current encoding changes nothing
// and saves nothing. Otherwise every text is checked against the new encoding before it is
// switched.
int CmdEncoding(const std::vector<std::string>& a, char sep, bool force) {
    Need(a, 2, 3);
    auto pack = Load(a[1], sep);
    if (a.size() == 2) {
        std::printf("%s\n", EncodingName(pack->GetEncoding()));
        return 0;
    }
    const TPackEncoding e = ParseEncoding(a[2]);
    if (e == pack->GetEncoding())
        return 0;
    std::vector<const TXMLTreeItem*> items;
    // ForEach yields folders too; RefuseLosses skips them.
    pack->ForEach([&items](TTree* n) { items.push_back(static_cast<const TXMLTreeItem*>(n)); });
    RefuseLosses(a[1], e, items, force);
    pack->SetEncoding(e);
    Save(*pack, a[1]);
    return 0;
}

// The identifier is printed in decimal. The new value is checked by ParseLcid before anything is
// saved.
int CmdLcid(const std::vector<std::string>& a, char sep) {
    Need(a, 2, 3);
    auto pack = Load(a[1], sep);
    if (a.size() == 2) {
        std::printf("%u\n", pack->GetLCID());
        return 0;
    }
    pack->SetLCID(ParseLcid(a[2]));
    Save(*pack, a[1]);
    return 0;
}

// Each file is loaded on its own. A missing file, a parse error or a stray end tag is printed to
// stderr and makes the status 1, and the remaining files are still checked.
int CmdCheck(const std::vector<std::string>& a, char sep) {
    if (a.size() < 2)
        throw TUsageError{"check needs at least one file"};
    int rc = 0;
    for (std::size_t i = 1; i < a.size(); ++i) {
        try {
            // The loaded pack is discarded at once; only whether Load throws matters.
            Load(a[i], sep);
            std::printf("%s: ok\n", a[i].c_str());
        } catch (const TFailure& f) {
            std::fprintf(stderr, "lxpack: %s\n", f.text.c_str());
            rc = 1;
        }
    }
    return rc;
}

// An item with children counts as a folder, and any other item as a variable. A variable with
// empty text also counts as empty.
int CmdStats(const std::vector<std::string>& a, char sep) {
    if (a.size() < 2)
        throw TUsageError{"stats needs at least one file"};
    int rc = 0;
    for (std::size_t i = 1; i < a.size(); ++i) {
        try {
            auto pack = Load(a[i], sep);
            long folders = 0, variables = 0, empty = 0;
            pack->ForEach([&](TTree* n) {
                if (n->GetCount() > 0) {
                    ++folders;
                } else {
                    ++variables;
                    if (static_cast<TXMLTreeItem*>(n)->GetText().empty())
                        ++empty;
                }
            });
            // An identifier of 0 prints "none" without calling LanguageNameOfLCID.
            const unsigned lcid = pack->GetLCID();
            std::printf("%s: folders %ld, variables %ld, empty %ld, encoding %s, lcid %u (%s)\n",
                        a[i].c_str(), folders, variables, empty, EncodingName(pack->GetEncoding()),
                        lcid, lcid ? LanguageNameOfLCID(lcid).c_str() : "none");
        } catch (const TFailure& f) {
            std::fprintf(stderr, "lxpack: %s\n", f.text.c_str());
            rc = 1;
        }
    }
    return rc;
}

// The string table compiled into a program (lx_add_resource_strings); given
// the .drc map that the build puts beside it, the program of the same name.
TStringTable ProgramTable(std::string program) {
    // "app.drc" is read as "app" when "app" exists beside it. Otherwise the .drc path itself is
    // read, or refused as missing.
    const std::string drc = ".drc";
    if (program.size() > drc.size() &&
        program.compare(program.size() - drc.size(), drc.size(), drc) == 0 &&
        platform::FileExists(program.substr(0, program.size() - drc.size())))
        program.resize(program.size() - drc.size());
    if (!platform::FileExists(program))
        throw TFailure{program + ": no such file"};
    try {
        // The whole file is read into memory and the table is built from the string blocks found
        // by the magic. Any exception becomes a TFailure naming the program.
        return TableOfBlocks(
            FindStringBlocks(kProgramTableMagic, platform::ReadWholeFile(program)));
    } catch (const std::exception& e) {
        throw TFailure{Describe(program, e)};
    }
}

// For each identifier: a missing variable is added and written, and an equal text is counted
// unchanged. A different text is kept and listed, or overwritten with --replace. A folder at the
// path aborts before anything is saved.
int CmdResstrings(const std::vector<std::string>& a, char sep, bool force) {
    std::vector<std::string> args;
    bool replace = false;
    for (std::size_t i = 1; i < a.size(); ++i) {
        if (a[i] == "--replace")
            replace = true;
        else if (a[i] == "--force")
            force = true;
        else
            args.push_back(a[i]);
    }
    if (args.size() != 2)
        throw TUsageError{"wrong number of arguments for 'resstrings'"};
    const std::string& file = args[0];
    auto pack = Load(file, sep);
    const TStringTable table = ProgramTable(args[1]);
    const std::string folder = "resourcestring";
    std::vector<const TXMLTreeItem*> written;
    std::string keptList, goneList;
    int added = 0, same = 0, kept = 0, gone = 0;
    for (const auto& [id, text] : table) {
        // The path is joined with the pack's separator, so lookups split it into the folder and
        // the identifier, as "resourcestring_42" with the default '_'.
        const std::string path = folder + sep + std::to_string(id);
        auto* item = static_cast<TXMLTreeItem*>(pack->GetItem_F(path));
        if (item && item->GetCount() > 0)
            throw TFailure{file + ": " + path + " is a folder"};
        if (!item) {
            item = AddPath(*pack, file, path);
            ++added;
        } else if (item->GetText() == text) {
            ++same;
            continue;
        } else if (!replace) {
            ++kept;
            keptList += " " + path;
            continue;
        }
        item->SetText(text);
        written.push_back(item);
    }
    // Only direct children of the folder are checked. A name that is not all decimal digits, such
    // as "17x" where strtoul stops at 'x', counts as not in the program, as does an identifier
    // missing from the table. They are listed, never deleted.
    if (const TTree* strings = pack->FindChild(folder))
        for (int i = 0; i < strings->GetCount(); ++i) {
            const TTree* item = strings->GetItem_(i);
            char* end = nullptr;
            const unsigned long id = std::strtoul(item->GetName().c_str(), &end, 10);
            if (item->GetName().empty() || *end != '\0' ||
                !table.count(static_cast<std::uint32_t>(id))) {
                ++gone;
                goneList += " " + item->GetFullName();
            }
        }
    // Only written texts are checked, since kept texts are not rewritten. Every added item is in
    // `written`, so adding anything always leads to a save.
    RefuseLosses(file, pack->GetEncoding(), written, force);
    if (!written.empty())
        Save(*pack, file);
    std::printf("%s: %d added, %d unchanged, %d kept, %d not in the program\n", file.c_str(), added,
                same, kept, gone);
    if (!keptList.empty())
        std::printf("  kept (differs from the program; --replace writes the program's text):%s\n",
                    keptList.c_str());
    if (!goneList.empty())
        std::printf("  not in the program:%s\n", goneList.c_str());
    // Status 0 even when texts were kept or identifiers are gone; those are only listed.
    return 0;
}

// --encoding and --lcid may come in any order around one positional FILE. A second positional
// argument, or any other word starting with "--", is a usage error. The encoding defaults to UTF8,
// and an lcid is required.
int CmdNew(const std::vector<std::string>& a, char sep) {
    std::string file, encoding = "UTF8", lcid;
    for (std::size_t i = 1; i < a.size(); ++i) {
        if (a[i] == "--encoding" && i + 1 < a.size())
            encoding = a[++i];
        else if (a[i] == "--lcid" && i + 1 < a.size())
            lcid = a[++i];
        else if (file.empty() && a[i].rfind("--", 0) != 0)
            file = a[i];
        else
            throw TUsageError{"unexpected argument '" + a[i] + "'"};
    }
    if (file.empty() || lcid.empty())
        throw TUsageError{"new needs FILE, --encoding E and --lcid N"};
    const TPackEncoding e = ParseEncoding(encoding);
    const unsigned id = ParseLcid(lcid);
    // Both values are validated before the existence check, so usage errors come first and an
    // existing file is never touched.
    if (platform::FileExists(file))
        throw TFailure{file + ": already exists"};
    TXMLTreeItem pack;
    pack.SetTreeSeparator(sep);
    pack.SetEncoding(e);
    // The new pack's SYSTEM ENCODING variable holds the encoding's name, so the file states its
    // own encoding.
    auto* item =
        static_cast<TXMLTreeItem*>(pack.AddGlobalItem(std::string("SYSTEM") + sep + "ENCODING"));
    item->SetText(platform::Utf8ToUtf16(EncodingName(e)));
    pack.SetLCID(id);
    Save(pack, file);
    return 0;
}

} // namespace

// --help, --version, --force and --sep are recognised only before the command word. After it they
// are passed on as command arguments. For example, "lxpack --sep . get P a.b" reads the path with
// '.'.
int main(int argc, char** argv) {
    std::vector<std::string> args;
    char sep = '_';
    bool force = false;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string s = argv[i];
            if (args.empty() && s == "--help") {
                std::fputs(kUsage, stdout);
                return 0;
            }
            if (args.empty() && s == "--version") {
                std::printf("lxpack %s\n", kVersion);
                return 0;
            }
            if (args.empty() && s == "--force") {
                force = true;
                continue;
            }
            if (args.empty() && s == "--sep") {
                // --sep must be followed by exactly one character. "--sep" as the last word, or
                // "--sep ab", is a usage error.
                if (i + 1 >= argc || std::string(argv[i + 1]).size() != 1)
                    throw TUsageError{"--sep needs one character"};
                sep = argv[++i][0];
                continue;
            }
            args.push_back(s);
        }
        if (args.empty())
            throw TUsageError{"no command"};
        // Only PATH (args[2]) and move's FOLDER (args[3]) are converted. rename's NEWNAME, also
        // args[3], is left alone, so a '_' in it still reaches CheckNewName and is refused.
        const std::string& cmd = args[0];
        // The PATH and FOLDER arguments of the commands that take them.
        if ((cmd == "get" || cmd == "set" || cmd == "delete" || cmd == "rename" || cmd == "move") &&
            args.size() > 2)
            args[2] = SplitAtUnderscore(args[2], sep);
        if (cmd == "move" && args.size() > 3)
            args[3] = SplitAtUnderscore(args[3], sep);
        if (cmd == "dump")
            return CmdDump(args, sep);
        if (cmd == "get")
            return CmdGet(args, sep);
        // set and encoding also take --force after their arguments.
        if ((cmd == "set" && args.size() == 5) || (cmd == "encoding" && args.size() == 4))
            if (args.back() == "--force") {
                // A trailing --force counts only at the exact position after all of set's or
                // encoding's arguments. Elsewhere it stays an argument and Need refuses the count.
                // resstrings, import and sync read --force themselves.
                force = true;
                args.pop_back();
            }
        if (cmd == "set")
            return CmdSet(args, sep, force);
        if (cmd == "delete")
            return CmdDelete(args, sep);
        if (cmd == "rename")
            return CmdRename(args, sep);
        if (cmd == "move")
            return CmdMove(args, sep);
        if (cmd == "encoding")
            return CmdEncoding(args, sep, force);
        if (cmd == "lcid")
            return CmdLcid(args, sep);
        // Tried before plain check, which would otherwise take "--consistency" as a file name.
        if (cmd == "check" && args.size() > 1 && args[1] == "--consistency")
            return CmdConsistency(args, sep);
        if (cmd == "check")
            return CmdCheck(args, sep);
        if (cmd == "stats")
            return CmdStats(args, sep);
        if (cmd == "new")
            return CmdNew(args, sep);
        if (cmd == "resstrings")
            return CmdResstrings(args, sep, force);
        if (cmd == "export")
            return CmdExport(args);
        if (cmd == "import")
            return CmdImport(args, force);
        if (cmd == "sync")
            return CmdSync(args, sep, force);
        if (cmd == "pseudo")
            return CmdPseudo(args, sep);
        // Any command word not matched above reaches this line.
        throw TUsageError{"unknown command '" + cmd + "'"};
    } catch (const TUsageError& u) {
        std::fprintf(stderr, "lxpack: %s\nTry 'lxpack --help'.\n", u.text.c_str());
        return 2;
    } catch (const TFailure& f) {
        std::fprintf(stderr, "lxpack: %s\n", f.text.c_str());
        return 1;
    } catch (const std::exception& e) {
        // Any other exception is reported with its own text and status 1.
        std::fprintf(stderr, "lxpack: %s\n", e.what());
        return 1;
    }
}
