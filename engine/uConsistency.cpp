/*
 * Compares a translation with its model text by extracting from each the same features: sorted
 * order-free placeholders, ordered printf conversions, accelerator count, line-break count, sorted
 * tags and leading or trailing space. Each mismatch appends one English message naming both sides,
 * and an unchanged text of several words is reported as well. Everything works on UTF-16 code
 * units, with no state between calls.
 */
#include "uConsistency.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <cstddef>

namespace lx {

namespace {

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
// Besides ASCII white space, no-break space and ideographic space count as spaces; the
// surrounding-space, accelerator and tag checks all use this.
bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v' ||
           c == 0x00A0 || c == 0x3000;
}

std::string Utf8(const std::u16string& s) {
    return platform::Utf16ToUtf8(s);
}

// "none" stands for an empty list, so a message always names both sides.
std::string Joined(const std::vector<std::u16string>& list) {
    if (list.empty())
        return "none";
    std::string r;
    for (const auto& s : list)
        r += (r.empty() ? "" : " ") + Utf8(s);
    return r;
}

// Placeholders of a text: numbered (%1 ... %99), printf conversions (%s, %d,
// %.2f, %1$s ...), and braces ({0}, {name}). "%%" is a literal percent sign.
// Numbered and brace placeholders may change order in a translation; printf
// conversions without a position are taken in order, so their order counts.
struct TPlaceholders {
    std::vector<std::u16string> Free;    // order does not matter
    std::vector<std::u16string> Ordered; // printf conversions without a position
};

// A single left-to-right scan. At each '%' a printf conversion is tried first and a numbered
// placeholder second. Example: "%2 of %1: %s %d" gives Free %1, %2 after sorting and Ordered %s,
// %d in text order.
TPlaceholders PlaceholdersOf(const std::u16string& s) {
    static const std::u16string kFlags = u"-+ #0'";
    static const std::u16string kLength = u"hlLqjzt";
    static const std::u16string kConversion = u"diouxXeEfFgGaAcsp";
    TPlaceholders r;
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] == u'%') {
            // The pair is skipped as one, so in "100%%d" the 'd' is plain text.
            if (i + 1 < n && s[i + 1] == u'%') {
                ++i;
                continue;
            }
            std::size_t j = i + 1;
            // %1$s: a printf conversion with a position, order free.
            std::size_t d = j;
            while (d < n && IsDigit(s[d]))
                ++d;
            bool positioned = false;
            // A digit run followed by '$' marks a position; "%1$s" goes to Free, while "%1$" with
            // no conversion letter records nothing.
            if (d > j && d < n && s[d] == u'$') {
                positioned = true;
                j = d + 1;
            }
            // Flags, width, precision and length are consumed in that order. "%-5.2lf" yields one
            // token: flag '-', width 5, precision .2, length l, conversion f.
            std::size_t k = j;
            while (k < n && kFlags.find(s[k]) != std::u16string::npos)
                ++k;
            while (k < n && (IsDigit(s[k]) || s[k] == u'*'))
                ++k;
            if (k < n && s[k] == u'.') {
                ++k;
                while (k < n && (IsDigit(s[k]) || s[k] == u'*'))
                    ++k;
            }
            while (k < n && kLength.find(s[k]) != std::u16string::npos)
                ++k;
            if (k < n && kConversion.find(s[k]) != std::u16string::npos) {
                const std::u16string token = s.substr(i, k + 1 - i);
                (positioned ? r.Free : r.Ordered).push_back(token);
                i = k;
                continue;
            }
            // %1 ... %99 (a third digit is text: %100 is %10 followed by 0).
            if (!positioned && i + 1 < n && IsDigit(s[i + 1]) && s[i + 1] != u'0') {
                std::size_t e = i + 2;
                if (e < n && IsDigit(s[e]))
                    ++e;
                r.Free.push_back(s.substr(i, e - i));
                i = e - 1;
            }
        } else if (s[i] == u'{') {
            std::size_t k = i + 1;
            // Numeric braces take digits only and named ones take letters, digits and '_', and the
            // next character must be '}'. "{0}" and "{name}" count; "{0a}", "{}" and "{ 0}" do
            // not. When unmatched, scanning resumes at the next character.
            if (k < n && (IsDigit(s[k]) || IsAsciiLetter(s[k]) || s[k] == u'_')) {
                const bool numeric = IsDigit(s[k]);
                while (k < n && (numeric ? IsDigit(s[k])
                                         : (IsDigit(s[k]) || IsAsciiLetter(s[k]) || s[k] == u'_')))
                    ++k;
                if (k < n && s[k] == u'}') {
                    r.Free.push_back(s.substr(i, k + 1 - i));
                    i = k;
                }
            }
        }
    }
    std::sort(r.Free.begin(), r.Free.end());
    return r;
}

// Accelerator marks: '&' before a character, "&&" being a literal ampersand
// and "&name;" or "&#123;" an entity, not a mark.
int AcceleratorsOf(const std::u16string& s) {
    int count = 0;
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] != u'&')
            continue;
        if (i + 1 < n && s[i + 1] == u'&') {
            ++i;
            continue;
        }
        if (i + 1 >= n || IsSpace(s[i + 1]))
            continue;
        std::size_t k = i + 1;
        if (k < n && s[k] == u'#')
            ++k;
        const std::size_t start = k;
        while (k < n && (IsAsciiLetter(s[k]) || IsDigit(s[k])))
            ++k;
        if (k > start && k < n && s[k] == u';')
            continue;
        ++count;
    }
    return count;
}

// A '\r' counts only when no '\n' follows, so "\r\n", "\n" and a lone "\r" each count once:
// "a\r\nb\rc\n" gives 3.
int LineBreaksOf(const std::u16string& s) {
    int count = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == u'\n' || (s[i] == u'\r' && (i + 1 >= s.size() || s[i + 1] != u'\n')))
            ++count;
    return count;
}

// Tags such as <b>, </b>, <br/>, <a href="...">: the name with a leading '/'
// for an end tag, lower case; sorted, since a translation may move them.
std::vector<std::u16string> TagsOf(const std::u16string& s) {
    std::vector<std::u16string> r;
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] != u'<')
            continue;
        std::size_t k = i + 1;
        const bool end = k < n && s[k] == u'/';
        if (end)
            ++k;
        if (k >= n || !IsAsciiLetter(s[k]))
            continue;
        std::size_t e = k;
        while (e < n && (IsAsciiLetter(s[e]) || IsDigit(s[e])))
            ++e;
        const std::size_t close = s.find(u'>', e);
        if (close == std::u16string::npos ||
            (e < n && !IsSpace(s[e]) && s[e] != u'>' && s[e] != u'/'))
            continue;
        std::u16string name = (end ? u"/" : u"") + s.substr(k, e - k);
        for (auto& c : name)
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
        r.push_back(u"<" + name + u">");
        i = close;
    }
    std::sort(r.begin(), r.end());
    return r;
}

bool StartsWithSpace(const std::u16string& s) {
    return !s.empty() && IsSpace(s.front());
}
bool EndsWithSpace(const std::u16string& s) {
    return !s.empty() && IsSpace(s.back());
}

// More than one word: two runs of non-space characters, one of them a letter.
bool IsSeveralWords(const std::u16string& s) {
    int runs = 0;
    bool in = false, letter = false;
    for (char16_t c : s) {
        if (IsSpace(c)) {
            in = false;
        } else {
            if (!in)
                ++runs;
            in = true;
            if (IsAsciiLetter(c) || c >= 0x00C0)
                letter = true;
        }
    }
    return runs > 1 && letter;
}

} // namespace

std::vector<std::string> ConsistencyProblems(const std::u16string& model,
                                             const std::u16string& translation) {
    std::vector<std::string> r;
    // An empty translation stops the checks: it is reported only when the model has text, and no
    // other message is added.
    if (translation.empty()) {
        if (!model.empty())
            r.push_back("empty translation");
        return r;
    }
    const TPlaceholders pm = PlaceholdersOf(model), pt = PlaceholdersOf(translation);
    if (pm.Free != pt.Free)
        r.push_back("placeholders differ: model " + Joined(pm.Free) + ", translation " +
                    Joined(pt.Free));
    if (pm.Ordered != pt.Ordered)
        r.push_back("printf conversions differ (their order counts): model " + Joined(pm.Ordered) +
                    ", translation " + Joined(pt.Ordered));
    if (const int am = AcceleratorsOf(model), at = AcceleratorsOf(translation); am != at)
        r.push_back("accelerators differ: model has " + std::to_string(am) + " '&', translation " +
                    std::to_string(at));
    if (StartsWithSpace(model) != StartsWithSpace(translation))
        r.push_back(StartsWithSpace(model) ? "leading space missing" : "leading space added");
    if (EndsWithSpace(model) != EndsWithSpace(translation))
        r.push_back(EndsWithSpace(model) ? "trailing space missing" : "trailing space added");
    if (const int lm = LineBreaksOf(model), lt = LineBreaksOf(translation); lm != lt)
        r.push_back("line breaks differ: model " + std::to_string(lm) + ", translation " +
                    std::to_string(lt));
    if (const auto tm = TagsOf(model), tt = TagsOf(translation); tm != tt)
        r.push_back("tags differ: model " + Joined(tm) + ", translation " + Joined(tt));
    // Only a text of several words is flagged when identical; every other check runs regardless
    // and may add its own message.
    if (translation == model && IsSeveralWords(model))
        r.push_back("translation identical to the model text");
    return r;
}

} // namespace lx
