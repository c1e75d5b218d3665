/*
 * Turns objects of a Qt form into dotted path text and back, and reads or writes their published
 * properties as text. GetObjName and PathParent give each object's path element and parent, and
 * GetComponentFullName climbs the parents up to a form, joining the elements with '.'.
 * ResolvePropPath and FindObjectByPath split a path at '.' and let TPathResolver::Step walk it
 * depth first from the root. When the exact element leaves the rest of the path unresolved, Step
 * retries it joined with the following elements by '_'. A bad collection index recorded during the
 * walk is thrown only when no reading resolves. GetPropText and SetPropText take a direct route
 * for plain QString meta-properties, and otherwise pick a conversion by the host's property kind.
 */
#include "ClassRTTI.h"

#include "platform/IniFile.h"
#include "uRepository.h"

#include <QAnyStringView>
#include <QMetaProperty>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace lx {

using host::THostObject;
using TKind = host::THostObject::TKind;

namespace {

QString Q(const std::u16string& s) {
    return QString::fromStdU16String(s);
}
std::u16string W(const QString& s) {
    return s.toStdU16String();
}

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    // Keeps the span from the first to the last non-blank character: "  ab \n" has b=2 and e=3,
    // giving "ab"; all-blank text gives "".
    return s.substr(b, e - b + 1);
}

// Decimal integer with an optional sign.
bool ParseInteger(const std::string& text, long long& v) {
    const std::string t = Trim(text);
    if (t.empty())
        return false;
    const char* b = t.data();
    // std::from_chars accepts a leading '-' but not '+', so a '+' is stepped over here.
    if (*b == '+')
        ++b;
    const auto [p, ec] = std::from_chars(b, t.data() + t.size(), v);
    // Fails unless the whole trimmed text is consumed and the value fits a long long: "12x" stops
    // early, and a 20-digit number gives result_out_of_range.
    return ec == std::errc() && p == t.data() + t.size();
}

// An optional sign, digits, and optionally '.' or ',' followed by digits.
bool ParseFloat(const std::string& text, double& v) {
    const std::string t = Trim(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        negative = t[i++] == '-';
    const std::size_t intStart = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i;
    if (i == intStart)
        return false;
    // Only the digits are kept and the sign is applied afterwards, so no exponent is accepted:
    // "1e5" stops at 'e' and fails at the end check.
    std::string normal = t.substr(intStart, i - intStart);
    if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
        const std::size_t fracStart = ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        if (i == fracStart)
            return false;
        // A comma is rewritten as a point before strtod, so "3,5" and "3.5" both become "3.5".
        normal += "." + t.substr(fracStart, i - fracStart);
    }
    if (i != t.size())
        return false;
    v = std::strtod(normal.c_str(), nullptr);
    if (negative)
        v = -v;
    // Rejects values that overflow to infinity, for example an integer part of several hundred
    // digits.
    return std::isfinite(v);
}

std::string FloatToText(double v) {
    char buf[64];
    // Uses at most 15 significant digits: 0.1 gives "0.1" and 1e20 gives "1e+20".
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// Classes in a namespace are matched by their own name.
bool SameClassAsHead(const std::string& qualified, const std::string& head) {
    // Only the part after the last "::" is compared: "ui::TFrame1" matches the head "Frame1" as
    // "T" + head, and also the head "TFrame1".
    const auto colons = qualified.rfind("::");
    const std::string className =
        colons == std::string::npos ? qualified : qualified.substr(colons + 2);
    return platform::SameTextAscii(className, "T" + head) ||
           platform::SameTextAscii(className, head);
}

} // namespace

std::string GetCollectionCaption(const host::TCollection& collection) {
    return host::CollectionPropName(collection);
}

// An item's element is its index in decimal, and kind None gives "". The repository's pseudonym,
// when it is not empty, replaces the element.
std::string GetObjName(const THostObject& obj, const TFormRepository* repository) {
    std::string element;
    switch (obj.Kind()) {
    case TKind::Object:
        element = host::ComponentName(obj.Object());
        break;
    case TKind::Collection:
        element = GetCollectionCaption(*obj.Collection());
        break;
    case TKind::Item:
        element = std::to_string(obj.Index());
        break;
    case TKind::None:
        break;
    }
    if (repository) {
        const std::string pseudonym = repository->GetPseudonym(element);
        if (!pseudonym.empty())
            return pseudonym;
    }
    return element;
}

// An item's parent is a collection object over the item's own collection, and a collection's
// parent is the object that owns it.
THostObject PathParent(const THostObject& obj) {
    switch (obj.Kind()) {
    case TKind::Object:
        return THostObject(host::ComponentOwner(obj.Object()));
    case TKind::Collection:
        return THostObject(obj.Collection()->Owner());
    case TKind::Item:
        return THostObject::OfCollection(obj.Collection());
    case TKind::None:
        break;
    }
    return {};
}

std::string GetComponentFullName(const THostObject& obj, const TFormRepository* repository) {
    const std::string element = GetObjName(obj, repository);
    const THostObject parent = PathParent(obj);
    // Stops at a form, so the path begins with the form's name. The recursive call passes no
    // repository, so only the last element can be a pseudonym: btnOK on fMain gives "fMain.btnOK".
    if (parent.IsNull() || (obj.Kind() == TKind::Object && host::IsForm(obj.Object())))
        return element;
    return GetComponentFullName(parent, nullptr) + "." + element;
}

namespace {

// Walks a path element by element with backtracking over the ways its
// elements can be joined by '_' (see ResolvePropPath).
struct TPathResolver {
    // Held by reference, so the vector must outlive the resolver. Both callers keep it alive for
    // the whole call.
    const std::vector<std::string>& Elements;
    const TFormRepository* Repository;
    // True when the last elements, joined, must name a property. False when the path ends at an
    // object.
    bool WantProperty;
    TResolvedProp Result;
    std::string Error; // the first bad collection index met

    std::string RealName(const std::string& head) const {
        if (Repository) {
            const std::string real = Repository->GetComponentName(head);
            if (!real.empty())
                return real;
        }
        return head;
    }

    // A bad collection index counts as an error only as the exact element:
    // joined alternatives that are no index simply do not fit.
    THostObject Child(const THostObject& current, const std::string& name, bool first,
                      bool joined) {
        // Maps a pseudonym back to the component's real name before any lookup.
        const std::string head = RealName(name);
        // The first element must name the root itself, by exact objectName or, for a frame, by
        // class, so it yields current rather than a child.
        if (first) {
            QObject* r = current.Object();
            if (!r)
                return {};
            const bool named = QAnyStringView::equal(r->objectName(), QUtf8StringView(head));
            const bool frameClass = host::IsFrame(r) && SameClassAsHead(current.ClassName(), head);
            return named || frameClass ? current : THostObject();
        }
        if (current.Kind() == TKind::Object) {
            // A component of that name wins over a collection property of the same name.
            if (QObject* c = host::FindComponent(current.Object(), head))
                return THostObject(c);
            if (auto coll = host::CollectionProperty(current, head))
                return THostObject::OfCollection(coll);
            return {};
        }
        if (current.Kind() == TKind::Collection) {
            long long index = 0;
            // ParseInteger trims blanks, so this second check is needed to reject heads such as "
            // 2".
            if (!ParseInteger(head, index) || head.find_first_of(" \t") != std::string::npos) {
                // Recorded even for joined heads, because the same path may resolve differently
                // once the collection holds other items.
                Result.IndexRejected = true;
                if (Error.empty() && !joined)
                    Error = "'" + head + "' is not a valid integer value";
                return {};
            }
            if (index < 0 || index >= current.Collection()->Count()) {
                Result.IndexRejected = true;
                if (Error.empty() && !joined)
                    Error = "List index out of bounds (" + head + ")";
                return {};
            }
            return current.Collection()->Item(static_cast<int>(index));
        }
        return {};
    }

    // Resolves Elements[i..] below `current`; the exact element first, then
    // the element joined with one more, two more, ... of the following ones.
    bool Step(const THostObject& current, std::size_t i, bool first) {
        const std::size_t n = Elements.size();
        // At the end of the path, a property search has no element left for the property. With
        // first still set, no element has matched the root.
        if (i == n) {
            if (WantProperty || first)
                return false;
            Result.Object = current;
            return true;
        }
        std::string head;
        // head grows as Elements[i..k-1] joined by '_': from i=1 over fMain,label,2,text it is
        // "label", then "label_2", then "label_2_text".
        for (std::size_t k = i + 1; k <= n; ++k) {
            if (k > i + 1)
                head += '_';
            head += Elements[k - 1];
            // The property takes every remaining element, so only the longest join (k == n) is
            // tried as a property; shorter joins are tried as children.
            if (WantProperty && !first && k == n) {
                if (host::HasProperty(current, head)) {
                    Result.Object = current;
                    Result.PropName = head;
                    return true;
                }
                continue;
            }
            const THostObject child = Child(current, head, first, k > i + 1);
            // A child that does not lead to a complete match falls through to the next, longer
            // join. This is the backtracking that reaches both label and label_2.
            if (!child.IsNull() && Step(child, k, false))
                return true;
        }
        return false;
    }
};

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> elements;
    std::size_t from = 0;
    for (;;) {
        const auto dot = path.find('.', from);
        // With no dot left, npos as the count takes the rest. An empty path gives one empty
        // element, and "a..b" gives an empty middle element.
        elements.push_back(path.substr(from, dot == std::string::npos ? dot : dot - from));
        if (dot == std::string::npos)
            return elements;
        from = dot + 1;
    }
}

} // namespace

TResolvedProp ResolvePropPath(const std::vector<std::string>& elements, const THostObject& root,
                              bool isRoot, const TFormRepository* repository) {
    // An empty element list returns a null result without throwing.
    if (elements.empty() || root.IsNull())
        return {};
    // Aggregate order: elements, repository, property wanted, empty result, empty error.
    TPathResolver r{elements, repository, true, {}, {}};
    if (r.Step(root, 0, isRoot))
        return r.Result;
    // Error holds only an exact-element index failure, and it is raised only because no reading
    // resolved.
    if (!r.Error.empty())
        throw std::out_of_range(r.Error);
    return {};
}

TResolvedProp ResolvePropPath(const std::string& path, const THostObject& root, bool isRoot,
                              const TFormRepository* repository) {
    return ResolvePropPath(SplitPath(path), root, isRoot, repository);
}

THostObject FindObjectByPath(const std::string& path, const THostObject& root, bool isRoot,
                             const TFormRepository* repository) {
    if (root.IsNull())
        return {};
    // SplitPath always returns at least one element, so no empty check is needed here.
    const std::vector<std::string> elements = SplitPath(path);
    TPathResolver r{elements, repository, false, {}, {}};
    if (r.Step(root, 0, isRoot))
        return r.Result.Object;
    if (!r.Error.empty())
        throw std::out_of_range(r.Error);
    return {};
}

namespace {

// The common case read and written directly: a QString property of an object
// (objectName is the object's identity, not a text of it).
bool StringMetaProperty(const THostObject& obj, const std::string& propName, QMetaProperty& out) {
    QObject* o = obj.Object();
    if (!o)
        return false;
    const int i = o->metaObject()->indexOfProperty(propName.c_str());
    if (i < 0)
        return false;
    out = o->metaObject()->property(i);
    // objectName is excluded because it is the object's identity. The general lookup rejects it as
    // well, so reading it gives false.
    return out.isReadable() && !out.isEnumType() && out.metaType().id() == QMetaType::QString &&
           propName != "objectName";
}

} // namespace

bool GetPropText(const THostObject& obj, const std::string& propName, std::u16string& text) {
    if (QMetaProperty p; StringMetaProperty(obj, propName, p)) {
        text = p.read(obj.Object()).toString().toStdU16String();
        return true;
    }
    if (obj.Kind() == TKind::Item) {
        QString v;
        if (!host::ReadString(obj, propName, v))
            return false;
        text = W(v);
        return true;
    }
    host::TPropInfo info;
    if (!host::FindProperty(obj, propName, info))
        return false;
    // Checked by type name before the kind switch, because the host classes QStringList as Class,
    // which that switch would refuse.
    if (info.TypeName == "QStringList") {
        QStringList lines;
        if (!host::ReadStringList(obj, propName, lines))
            return false;
        // {"a","b"} becomes "a\r\nb", and an empty list becomes "".
        text = W(lines.join(QStringLiteral("\r\n")));
        return true;
    }
    switch (info.Kind) {
    case host::TTypeKind::LString:
    case host::TTypeKind::Char:
    case host::TTypeKind::WString:
    case host::TTypeKind::WChar: {
        QString v;
        if (!host::ReadString(obj, propName, v))
            return false;
        text = W(v);
        return true;
    }
    case host::TTypeKind::Integer:
    case host::TTypeKind::Int64: {
        long long v = 0;
        if (!host::ReadOrdinal(obj, propName, v))
            return false;
        const std::string s = std::to_string(v);
        // std::to_string yields only ASCII characters, so copying each char widens them correctly.
        text.assign(s.begin(), s.end());
        return true;
    }
    case host::TTypeKind::Float: {
        double v = 0;
        if (!host::ReadFloat(obj, propName, v))
            return false;
        const std::string s = FloatToText(v);
        text.assign(s.begin(), s.end());
        return true;
    }
    case host::TTypeKind::Enumeration: {
        std::string ident;
        if (!host::ReadEnumIdent(obj, propName, ident))
            return false;
        text.assign(ident.begin(), ident.end());
        return true;
    }
    case host::TTypeKind::Class:
    case host::TTypeKind::Other:
        break;
    }
    return false;
}

void SetPropText(const std::u16string& text, const THostObject& obj, const std::string& propName) {
    if (QMetaProperty p; StringMetaProperty(obj, propName, p)) {
        // A read-only string property is left unchanged, with no error.
        if (p.isWritable())
            p.write(obj.Object(), Q(text));
        return;
    }
    if (obj.Kind() == TKind::Item) {
        host::WriteString(obj, propName, Q(text));
        return;
    }
    host::TPropInfo info;
    if (!host::FindProperty(obj, propName, info))
        return;
    const QString q = Q(text);
    if (info.TypeName == "QStringList") {
        // "a\r\nb\r\n" becomes "a\nb\n" and splits into a, b, "". The trailing "" is dropped, and
        // empty text gives no lines at all.
        QString normal = q;
        normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        normal.replace(QChar(u'\r'), QChar(u'\n'));
        QStringList lines = normal.split(QChar(u'\n'));
        if (normal.endsWith(QChar(u'\n')))
            lines.removeLast(); // a final line break ends the last line
        if (normal.isEmpty())
            lines.clear();
        host::WriteStringList(obj, propName, lines);
        return;
    }
    // UTF-8 copy used only for number parsing and enum identifiers.
    const std::string utf8 = q.toStdString();
    switch (info.Kind) {
    case host::TTypeKind::LString:
    case host::TTypeKind::Char:
    case host::TTypeKind::WString:
    case host::TTypeKind::WChar:
        host::WriteString(obj, propName, q);
        return;
    case host::TTypeKind::Integer:
    case host::TTypeKind::Int64: {
        long long v = 0;
        // Unparsable text leaves the value as it is, and so does WriteOrdinal for a value outside
        // the property's type range.
        if (ParseInteger(utf8, v))
            host::WriteOrdinal(obj, propName, v);
        return;
    }
    case host::TTypeKind::Float: {
        double v = 0;
        if (ParseFloat(utf8, v))
            host::WriteFloat(obj, propName, v);
        return;
    }
    case host::TTypeKind::Enumeration:
        // Blanks around the identifier are trimmed. The host then matches it, or True/False for
        // booleans, ignoring ASCII case.
        host::WriteEnumIdent(obj, propName, Trim(utf8));
        return;
    case host::TTypeKind::Class:
    case host::TTypeKind::Other:
        return;
    }
}

std::u16string GetComponentPropValue(const std::string& path, const THostObject& root) {
    std::u16string text;
    try {
        // isRoot is true, so the first element must name root itself. No repository is passed, so
        // no pseudonyms are mapped.
        const TResolvedProp found = ResolvePropPath(path, root, true, nullptr);
        if (!found.IsNull())
            GetPropText(found.Object, found.PropName, text);
    } catch (const std::exception&) {
        // A bad collection index, or any other std::exception, gives empty text, the same as a
        // path that matches nothing.
        text.clear();
    }
    return text;
}

} // namespace lx
