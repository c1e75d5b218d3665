#pragma once
// Property paths: the path of an object on its form, resolving a path back to
// the object, and published property values as text.

#include "host/uHost.h"

#include <string>
#include <vector>

namespace lx {

class TFormRepository;

/// The path element of an object: a component's name, a collection's property
/// name, an item's index; replaced by its pseudonym when the repository has one.
std::string GetObjName(const host::THostObject& obj, const TFormRepository* repository);
/// The name of the owner's property whose value is the collection ("" without).
std::string GetCollectionCaption(const host::TCollection& collection);
/// "fMain.btnOK", "fMain.lvFiles.Columns.2": owners' names, then the object's
/// element (only the last element takes a pseudonym).
std::string GetComponentFullName(const host::THostObject& obj, const TFormRepository* repository);
/// The parent in paths: a component's owner, a collection's widget, an item's collection.
host::THostObject PathParent(const host::THostObject& obj);

/// Resolves a '.' path of an object from `root`. With isRoot the first element
/// must name the root itself (exactly), or, for a frame, its class (as "T" +
/// element or the element, ignoring ASCII case). Elements that name nothing
/// are joined with the following ones by '_' (see ResolvePropPath). Returns a
/// null object when nothing fits; throws std::out_of_range for a collection
/// index that is not a number or out of range.
host::THostObject FindObjectByPath(const std::string& path, const host::THostObject& root,
                                   bool isRoot, const TFormRepository* repository);

/// A pack path resolved to an object of the form and one of its properties.
struct TResolvedProp {
    host::THostObject Object;
    std::string PropName;
    /// Some reading of the path met a collection index that is no number or
    /// out of range: the same path may resolve otherwise once the collection
    /// has other items.
    bool IndexRejected = false;
    bool IsNull() const { return Object.IsNull(); }
};

/// Resolves a pack path given as its elements (the form's name first, the
/// property name last) from `root`, as FindObjectByPath does, with one more
/// rule for names that hold '_': pack files split names at '_', so Designer's
/// `label_2` comes back as the elements `label`, `2`. An element that names no
/// child (component, collection or item) is joined with the elements after it
/// by '_' (`label`+`2` is `label_2`, `label`+`total`+`sum` is
/// `label_total_sum`); the property is the rest of the path joined the same
/// way. The exact name is tried first, and when it leaves the rest of the path
/// unresolved the joined names are tried, so `label` and `label_2` on one form
/// are both reached. Returns a null result when nothing fits; throws
/// std::out_of_range for a collection index that is not a number or out of
/// range when no other reading of the path resolves.
TResolvedProp ResolvePropPath(const std::vector<std::string>& elements,
                              const host::THostObject& root, bool isRoot,
                              const TFormRepository* repository);
/// The same for a '.' path ("fMain.label.2.text" or "fMain.label_2.text").
TResolvedProp ResolvePropPath(const std::string& path, const host::THostObject& root, bool isRoot,
                              const TFormRepository* repository);

/// The value of the published property named exactly `propName` as text:
/// string lists joined with CR LF, strings as they are, numbers in decimal,
/// enumerations and booleans by identifier. False for other kinds.
bool GetPropText(const host::THostObject& obj, const std::string& propName, std::u16string& text);
/// Writes a text back by the same rules; a property that is missing, of
/// another kind, or whose text does not convert is left unchanged.
void SetPropText(const std::u16string& text, const host::THostObject& obj,
                 const std::string& propName);
/// GetPropText of the object and property a full path names (empty when none).
std::u16string GetComponentPropValue(const std::string& path, const host::THostObject& root);

} // namespace lx
